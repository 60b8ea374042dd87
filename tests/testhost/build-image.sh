#!/usr/bin/env bash
# build-image.sh [--force]
#
# Builds the test server's root file system with mmdebstrap into
# $KOVRANE_TESTHOST_CACHE (default /var/cache/kovrane-testhost)/<key>/rootfs,
# where <key> is a hash of the package list and the build scripts, and prints
# its path. An image already built for the same key is reused: the first run
# on a machine downloads about 1 GB of packages (a few minutes), later runs
# return at once. Packages come from the mirrors in this machine's own apt
# sources.
set -euo pipefail

SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
. "$HERE/common.sh"
kth_need_root "$SELF" "$@"

force=""
[[ ${1-} == --force ]] && force=yes

command -v mmdebstrap >/dev/null || kth_die "mmdebstrap is missing (scripts/setup.sh installs it)"

key=$(kth_image_key)
dest=$KTH_CACHE/$key
mkdir -p "$KTH_CACHE"
# One build at a time per machine: a second clone waits and then reuses it.
exec 8>"$KTH_CACHE/.build.lock"
flock 8

if [[ -z $force && -e $dest/complete ]]; then
    touch "$dest/last-used"
    printf '%s\n' "$dest/rootfs"
    exit 0
fi

# The mirrors: this machine's enabled Debian sources, whatever they are.
mirrors=()
if [[ -f /etc/apt/sources.list ]]; then
    while IFS= read -r line; do
        mirrors+=("$line")
    done < <(grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list || true)
fi
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && grep -q debian "$f" || continue
    if [[ $f == *.list ]]; then
        while IFS= read -r line; do mirrors+=("$line"); done < <(grep -E '^deb[[:space:]]' "$f")
    else
        mirrors+=("$f")
    fi
done
[[ ${#mirrors[@]} -gt 0 ]] || kth_die "found no Debian source in /etc/apt/sources.list{,.d}"

packages=$(grep -Ev '^[[:space:]]*(#|$)' "$KTH_IMAGE_DIR/packages.txt" | paste -sd, -)

# Left by a killed build (the lock lets only one build run at a time).
for stale in "$KTH_CACHE"/*.tmp.*; do
    [[ -e $stale ]] && { rm -rf --one-file-system -- "$stale" 2>/dev/null || true; }
done
work=$dest.tmp.$$
rm -rf --one-file-system -- "$dest" "$work"
mkdir -p "$work"
trap 'rm -rf --one-file-system -- "$work"' EXIT
started=$(date +%s)
kth_log "building the test server image in $dest (downloads a few hundred MB)"
mmdebstrap --mode=root --variant=apt --format=directory --skip=output/mknod \
    --include="$packages" \
    --dpkgopt='path-exclude=/usr/share/doc/*' \
    --dpkgopt='path-include=/usr/share/doc/*/copyright' \
    --dpkgopt='path-exclude=/usr/share/man/*' \
    --customize-hook='mkdir -p "$1/tmp/kovrane-image"' \
    --customize-hook="cp -a '$KTH_IMAGE_DIR/.' '$HERE/../sshd/credentials.sh' \"\$1/tmp/kovrane-image/\"" \
    --customize-hook='chroot "$1" bash /tmp/kovrane-image/customize.sh' \
    --customize-hook='rm -rf "$1/tmp/kovrane-image"' \
    bookworm "$work/rootfs" "${mirrors[@]}" >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    kth_die "mmdebstrap failed"
}
: >"$work/complete"
mv "$work" "$dest"
trap - EXIT
kth_log "image built in $(($(date +%s) - started)) s"
touch "$dest/last-used"
# Other clones on this machine (other branches) use images of other keys, so
# only an image no host runs on and nobody started for three days goes.
for old in "$KTH_CACHE"/*/; do
    old=${old%/}
    [[ $old != "$dest" && ( -e $old/complete || -e $old/rootfs/.kovrane-testhost-image ) ]] || continue
    grep -qF "lowerdir=$old/rootfs" /proc/mounts && continue
    [[ -n $(find "$old/last-used" "$old/complete" -mtime -3 2>/dev/null) ]] && continue
    rm -rf --one-file-system -- "$old"
done
printf '%s\n' "$dest/rootfs"
