#!/usr/bin/env bash
# make-repo.sh OUT: builds the local package repository's test packages into
# OUT (a flat repository: the .debs and their Packages index side by side).
#   kvt-hello 1.0 and 2.0   two versions of one package, with a conffile
#   kvt-app -> kvt-lib      a package with a dependency
#   kvt-rival               conflicts with kvt-hello
set -euo pipefail
OUT=$1
mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

package() { # NAME VERSION EXTRA-CONTROL-LINES
    local name=$1 version=$2 extra=$3 root=$work/$1_$2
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
    dpkg-deb --root-owner-group -Zgzip --build "$root" "$OUT/${name}_${version}_all.deb" >/dev/null
}
package kvt-hello 1.0 ""
package kvt-hello 2.0 ""
package kvt-lib 1.0 ""
package kvt-app 1.0 "Depends: kvt-lib (>= 1.0)"
package kvt-rival 1.0 "Conflicts: kvt-hello"
(cd "$OUT" && apt-ftparchive packages . >Packages && gzip -9kf Packages && apt-ftparchive release . >Release)
