#!/usr/bin/env bash
# run.sh DIR COMMAND...: runs COMMAND as root inside the test server started
# from DIR, with the rights the guest's own root has (not the machine's).
set -euo pipefail
SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
. "${SELF%/*}/common.sh"
[[ $# -ge 2 ]] || kth_die "usage: ${0##*/} DIR COMMAND..."
kth_need_root "$SELF" "$@"
DIR=$(kth_state_dir "$1")
shift
kth_dir_host "$DIR" || kth_die "$DIR holds no running test server"
leader=$(kth_leader_pid)
[[ -n $leader ]] || kth_die "test server $KTH_N is not running"
kth_run_in_host "$leader" "$@"
