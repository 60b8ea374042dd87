#!/usr/bin/env bash
# Builds libssh2 1.11.1 once into build/libssh2/prefix as a static library
# against the system's OpenSSL; the core links it instead of Debian 12's 1.10,
# which signs RSA user keys with SHA-1 only (refused by OpenSSH 8.8 and later).
#
# The source is the next Debian release's source package, fetched with apt from
# the archive this machine's apt already uses, through an apt configuration of
# its own (its own source list and state, nothing of the machine's apt changed).
# apt checks the signed release files with the machine's archive keyring and the
# downloaded files against the hashes they list.
set -euo pipefail

release=trixie
upstream_version=1.11.1

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/libssh2"
prefix="$work/prefix"
patches="$root/scripts/libssh2-patches"
# A change to our patches builds the library again.
patch_sum="$(cat "$patches"/*.patch | sha256sum | cut -c1-16)"
stamp="$prefix/.built-$upstream_version-$patch_sum"

[ -f "$stamp" ] && exit 0

# The first Debian archive address (and its keyring) among the machine's own
# apt sources: deb822 files first, then one-line sources.list entries.
archive_source() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # Paragraphs whose URI is a Debian archive that is not the security one.
    awk -v RS='' '
      {
        uri = ""; keyring = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^URIs:/) { split(lines[i], f, /[ \t]+/); uri = f[2] }
          if (lines[i] ~ /^Signed-By:/) { split(lines[i], f, /[ \t]+/); keyring = f[2] }
        }
        if (uri ~ /\/debian\/?$/) { print uri, keyring; exit }
      }' "$file"
  done
  [ -f /etc/apt/sources.list ] &&
    awk '$1 == "deb" && $0 !~ /security/ {
           for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit }
         }' /etc/apt/sources.list
  return 0
}

read -r archive keyring < <(archive_source | head -n1) || true
if [ -z "${archive:-}" ]; then
  echo "libssh2: no Debian archive found in the machine's apt sources" >&2
  exit 1
fi
[ -n "${keyring:-}" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg

rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"
printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$archive" "$release" >"$work/apt/sources.list"
cat >"$work/apt/apt.conf" <<EOF
Dir::Etc::SourceList "$work/apt/sources.list";
Dir::Etc::SourceParts "$work/apt/parts";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
# apt downloads as its own unprivileged user where it exists.
if id _apt >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
  chown -R _apt "$work/apt/lists" "$work/apt/cache" "$work/src"
fi

export APT_CONFIG="$work/apt/apt.conf"
echo "libssh2: fetching the $release source package" >&2
apt-get -qq update
(cd "$work/src" && apt-get -qq source "libssh2/$release" >/dev/null)

source_dir="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "libssh2-$upstream_version" | head -n1)"
if [ -z "$source_dir" ]; then
  echo "libssh2: the $release source package is not version $upstream_version" >&2
  exit 1
fi

# Our own changes, each described at its head: the cipher gets whole runs of
# blocks per call instead of one 16-byte block at a time, which made bulk
# transfers spend more time in call overhead than in the cipher.
for file in "$patches"/*.patch; do
  patch -d "$source_dir" -p1 --forward --quiet <"$file"
done

echo "libssh2: building $upstream_version" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCRYPTO_BACKEND=OpenSSL -DENABLE_ZLIB_COMPRESSION=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/build" --parallel 2 >/dev/null
cmake --install "$work/build" >/dev/null
touch "$stamp"
