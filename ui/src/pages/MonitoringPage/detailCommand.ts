// The slow refresh gathers everything that is not in the status snapshot in
// one remote run. Each part is announced by a "::NAME::" marker line so the
// page can cut the output apart; the pieces are chained with "&&" and every
// piece that may fail falls back to a printable answer so the chain goes on.

/** The pieces of the detail command, in order; `\t` below is a backslash and a t for docker and paste. */
export const DETAIL_COMMAND_PIECES: readonly string[] = [
  "echo '::WHO::'",
  'who 2>/dev/null',
  "echo '::CONN::'",
  "ss -s 2>/dev/null | head -1 | awk '{print $2}'",
  "echo '::SWAP::'",
  "free -m | grep Swap | awk '{print $2,$3}'",
  "echo '::PROCS::'",
  // Every process, where the process listing holds only the 50 busiest.
  'ps aux | tail -n+2 | wc -l',
  "echo '::SSHFAIL::'",
  "grep -c 'Failed password' /var/log/auth.log 2>/dev/null || echo 0",
  "echo '::DOCKER::'",
  String.raw`docker ps --format '{{.Names}}\t{{.Status}}\t{{.Image}}' 2>/dev/null || echo 'NO_DOCKER'`,
  "echo '::SVC::'",
  String.raw`for s in nginx apache2 mysql mariadb postgresql redis-server php8.3-fpm php8.2-fpm pm2-root docker fail2ban ufw cron sshd; do systemctl is-active $s 2>/dev/null | paste -d'\t' <(echo $s) -; done`,
  "echo '::WEBLOG::'",
  "tail -20 /var/log/nginx/access.log 2>/dev/null || tail -20 /var/log/apache2/access.log 2>/dev/null || echo 'NO_LOG'",
  "echo '::WEBSTAT::'",
  `LOGF=$(ls /var/log/nginx/access.log /var/log/apache2/access.log 2>/dev/null | head -1); if [ -n "$LOGF" ]; then echo "$(wc -l < $LOGF) $(awk '{print $1}' $LOGF | sort -u | wc -l) $(awk '$9 ~ /^[45]/' $LOGF | wc -l)"; else echo '0 0 0'; fi`,
  "echo '::END::'",
];

/** The whole command as it is sent with exec_command (as the login user). */
export const DETAIL_COMMAND: string = DETAIL_COMMAND_PIECES.join(' && ');
