#!/usr/bin/env bash
# make-repo.sh OUT: builds the local package repository's test packages into
# OUT (a flat repository: the .debs and their Packages index side by side).
#   kvt-hello 1.0 and 2.0   two versions of one package, with a conffile
#   kvt-app -> kvt-lib      a package with a dependency
#   kvt-rival               conflicts with kvt-hello
# and stand-ins under names of the Packages page's catalogue, which the test
# server's archive-less apt could not install otherwise:
#   nload -> kvt-lib         a catalogue package with a dependency
#   kvt-nload-addon -> nload so removing nload takes another package along
#   iftop                    conflicts with kvt-hello
#   dstat                    its set-up runs silently for longer than the
#                            core's 120-second silence limit
set -euo pipefail
OUT=$1
mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

package() { # NAME VERSION EXTRA-CONTROL-LINES [POSTINST-COMMAND]
    local name=$1 version=$2 extra=$3 postinst=${4:-} root=$work/$1_$2
    mkdir -p "$root/DEBIAN" "$root/usr/share/$name" "$root/etc"
    printf '%s %s\n' "$name" "$version" >"$root/usr/share/$name/version"
    {
        printf 'Package: %s\nVersion: %s\nArchitecture: all\n' "$name" "$version"
        printf 'Maintainer: Kovrane tests <tests@kovrane.test>\nSection: misc\nPriority: optional\n'
        [[ -n $extra ]] && printf '%s\n' "$extra"
        printf 'Description: Kovrane test package %s\n A package of the local test repository.\n' "$name"
    } >"$root/DEBIAN/control"
    if [[ $name == kvt-hello ]]; then
        printf 'greeting = hello %s\n' "$version" >"$root/etc/kvt-hello.conf"
        echo /etc/kvt-hello.conf >"$root/DEBIAN/conffiles"
    fi
    if [[ -n $postinst ]]; then
        printf '#!/bin/sh\nset -e\n%s\n' "$postinst" >"$root/DEBIAN/postinst"
        chmod 755 "$root/DEBIAN/postinst"
    fi
    dpkg-deb --root-owner-group -Zgzip --build "$root" "$OUT/${name}_${version}_all.deb" >/dev/null
}
package kvt-hello 1.0 ""
package kvt-hello 2.0 ""
package kvt-lib 1.0 ""
package kvt-app 1.0 "Depends: kvt-lib (>= 1.0)"
package kvt-rival 1.0 "Conflicts: kvt-hello"
package nload 0.7.4-kvt1 "Depends: kvt-lib (>= 1.0)"
package kvt-nload-addon 1.0 "Depends: nload"
package iftop 1.0-kvt1 "Conflicts: kvt-hello"
package dstat 0.7.4-kvt1 "" 'if [ "$1" = configure ]; then sleep 130; fi'
(cd "$OUT" && apt-ftparchive packages . >Packages && gzip -9kf Packages && apt-ftparchive release . >Release)
