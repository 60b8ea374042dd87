#!/usr/bin/env bash
# stop.sh [--clean] DIR
#
# Stops the test sshd started by start.sh DIR together with every process in
# its namespace (open sessions and whatever the tests left running there).
# DIR stays for post-mortem reading of sshd.log unless --clean is given.
# Stopping an instance that is not running is not an error.
set -euo pipefail

SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
# shellcheck source=common.sh
. "${SELF%/*}/common.sh"

clean=""
args=()
for a in "$@"; do
    case $a in
        --clean) clean=yes ;;
        -*) kvt_die "usage: ${0##*/} [--clean] DIR" ;;
        *) args+=("$a") ;;
    esac
done
[[ ${#args[@]} -eq 1 ]] || kvt_die "usage: ${0##*/} [--clean] DIR"
kvt_need_root "$SELF" "$@"

DIR=$(kvt_state_dir "${args[0]}")
[[ -e $DIR ]] || exit 0
kvt_owned_dir "$DIR" || kvt_die "$DIR was not created by this harness; leaving it alone"

kvt_stop_instance "$DIR"
if [[ -n $clean ]]; then
    rm -rf --one-file-system -- "$DIR"
fi
