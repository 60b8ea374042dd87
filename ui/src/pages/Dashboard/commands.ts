// The command texts the Dashboard sends besides the structured status calls.

/**
 * Five counts in one line: logged-in sessions, sockets in total, processes
 * (header included), failed SSH passwords, web requests (nginx, else apache2).
 * The log redirections print "No such file" to the terminal before the line
 * itself on hosts without those logs, so readers take the last line.
 */
export const ACTIVITY_COMMAND =
  "echo $(who | wc -l) $(ss -s 2>/dev/null | head -1 | awk '{print $2}') $(ps aux | wc -l) $(grep -c 'Failed password' /var/log/auth.log 2>/dev/null || echo 0) $(wc -l < /var/log/nginx/access.log 2>/dev/null || wc -l < /var/log/apache2/access.log 2>/dev/null || echo 0)";
