// Removing a system account (the Users page, and a site's owner on the Sites
// page): its PHP-FPM pools disabled, its processes ended, then userdel; the
// home goes with it only when it is the account's own.
import { shellQuote } from './quote';

/** Tags the line that names a home the removal kept (not the user's own under /home). */
export const HOME_KEPT = 'HOME_KEPT';

/**
 * Delete: PHP-FPM pools of the user disabled (and PHP-FPM restarted only when
 * one was), the user's processes ended, then userdel. The home goes with the
 * account only when it is the user's own: a directory under /home, owned by
 * the user, and neither equal to, inside nor around another account's home.
 * Otherwise it stays, and the output says so.
 */
export function deleteCommand(user: string): string {
  const name = shellQuote(user);
  return [
    '(',
    `u=${name}`,
    `home=$(getent passwd -- "$u" | cut -d: -f6)`,
    `getent passwd -- "$u" >/dev/null || { echo ${shellQuote(`계정이 없습니다: ${user}`)}; exit 1; }`,
    'moved=0',
    'for f in /etc/php/*/fpm/pool.d/"$u".conf; do',
    '  [ -e "$f" ] && mv -- "$f" "$f.disabled" && moved=1',
    'done',
    `[ "$moved" = 1 ] && systemctl restart 'php*-fpm.service' 2>/dev/null`,
    'pkill -9 -u "$u" 2>/dev/null',
    'sleep 1',
    'own=0',
    'case "$home" in',
    '  /home/*/*|*/../*|*/./*|*/..|*/.) ;;',
    '  /home/?*) [ -d "$home" ] && [ ! -L "$home" ] && [ "$(stat -c %U -- "$home")" = "$u" ] && own=1 ;;',
    'esac',
    'if [ "$own" = 1 ] && getent passwd | awk -F: -v u="$u" -v h="$home" \'$1 != u && $6 != "" && ($6 == h || index($6, h "/") == 1 || index(h, $6 "/") == 1) {found = 1} END {exit !found}\'; then own=0; fi',
    'if [ "$own" = 1 ]; then',
    '  userdel -r -- "$u" 2>&1',
    'else',
    `  userdel -- "$u" 2>&1 && echo "${HOME_KEPT}:$home"`,
    'fi',
    ')',
  ].join('\n');
}
