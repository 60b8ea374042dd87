#!/usr/bin/env bash
# services.sh DIR NAME...
#
# Starts stand-in services for the test server started from DIR, on the
# machine's end of its link (names in the host's /etc/hosts and DNS):
#   http   package repository  http://repo.kovrane.test:8780/debian/
#          download fixtures   http://files.kovrane.test:8780/files/ (with SHA256SUMS)
#          address echo        http://echo.kovrane.test:8780/ip
#   dns    dnsmasq: every name under kovrane.test that is no service's answers
#          the host's own address (test domains for web sites and certificates)
#   acme   pebble, the ACME test server: https://acme.kovrane.test:14000/dir,
#          its CA trusted by the host (starts dns too; validates against the host)
# A service already running is left alone. stop.sh stops them with the host.
set -euo pipefail
SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
. "$HERE/common.sh"
[[ $# -ge 2 ]] || kth_die "usage: ${0##*/} DIR http|dns|acme..."
kth_need_root "$SELF" "$@"
DIR=$(kth_state_dir "$1")
shift
kth_dir_host "$DIR" || kth_die "$DIR holds no running test server"
S=$DIR/services
mkdir -p "$S"

running() { [[ -r $S/$1.pid ]] && kill -0 "$(<"$S/$1.pid")" 2>/dev/null; }

launch() { # NAME COMMAND...
    local name=$1
    shift
    setsid "$@" </dev/null >"$S/$name.log" 2>&1 &
    echo $! >"$S/$name.pid"
}

wait_port() { # NAME PROTO PORT
    local i
    for ((i = 0; i < 100; i++)); do
        ss -Hln"${2:0:1}" "src $KTH_MACHINE_ADDR:$3" | grep -q . && return 0
        running "$1" || break
        sleep 0.1
    done
    tail -n 20 "$S/$1.log" >&2
    kth_die "$1 did not start listening on $KTH_MACHINE_ADDR:$3"
}

start_http() {
    running http && return 0
    local www=$S/www
    rm -rf "$www"
    mkdir -p "$www/files"
    bash "$HERE/services/make-repo.sh" "$www/debian"
    printf 'Kovrane download fixture\n' >"$www/files/fixture.txt"
    tar -C "$www/files" -czf "$www/files/fixture.tar.gz" fixture.txt
    (cd "$www/files" && sha256sum fixture.txt fixture.tar.gz >SHA256SUMS &&
        sha256sum fixture.tar.gz >fixture.tar.gz.sha256)
    launch http python3 "$HERE/services/web.py" --bind "$KTH_MACHINE_ADDR" --port 8780 --root "$www"
    wait_port http tcp 8780
}

start_dns() {
    running dns && return 0
    launch dns dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
        --bind-interfaces --listen-address="$KTH_MACHINE_ADDR" --port=53 --user=root \
        --log-queries --log-facility=- --pid-file= \
        --address="/kovrane.test/$KTH_HOST_ADDR" \
        --host-record="repo.kovrane.test,$KTH_MACHINE_ADDR" \
        --host-record="files.kovrane.test,$KTH_MACHINE_ADDR" \
        --host-record="echo.kovrane.test,$KTH_MACHINE_ADDR" \
        --host-record="acme.kovrane.test,$KTH_MACHINE_ADDR"
    wait_port dns udp 53
}

start_acme() {
    start_dns
    running acme && return 0
    local a=$S/acme
    mkdir -p "$a"
    # pebble's own HTTPS certificate, from a CA the host is told to trust.
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
        -subj "/CN=Kovrane test ACME CA" -keyout "$a/ca.key" -out "$a/ca.pem" 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
        -subj "/CN=acme.kovrane.test" -keyout "$a/key.pem" -out "$a/req.csr" 2>/dev/null
    openssl x509 -req -in "$a/req.csr" -CA "$a/ca.pem" -CAkey "$a/ca.key" -CAcreateserial -days 2 \
        -extfile <(printf 'subjectAltName=DNS:acme.kovrane.test,IP:%s\n' "$KTH_MACHINE_ADDR") \
        -out "$a/cert.pem" 2>/dev/null
    cat >"$a/pebble.json" <<EOF
{"pebble": {"listenAddress": "$KTH_MACHINE_ADDR:14000", "managementListenAddress": "$KTH_MACHINE_ADDR:15000",
  "certificate": "$a/cert.pem", "privateKey": "$a/key.pem",
  "httpPort": 80, "tlsPort": 443, "ocspResponderURL": "", "externalAccountBindingRequired": false}}
EOF
    install -D -m 0644 "$a/ca.pem" "$DIR/root/usr/local/share/ca-certificates/kovrane-test-acme.crt"
    bash "$HERE/run.sh" "$DIR" update-ca-certificates >"$S/acme-trust.log" 2>&1 ||
        kth_die "adding the ACME CA to the host's trust store failed (see $S/acme-trust.log)"
    # No random nonce rejections and no artificial validation delay: tests
    # exercise the protocol, not pebble's robustness drills.
    PEBBLE_VA_NOSLEEP=1 PEBBLE_WFE_NONCEREJECT=0 \
        launch acme pebble -config "$a/pebble.json" -dnsserver "$KTH_MACHINE_ADDR:53"
    wait_port acme tcp 14000
}

for name in "$@"; do
    case $name in
        http) start_http ;;
        dns) start_dns ;;
        acme) start_acme ;;
        *) kth_die "unknown service '$name' (http, dns, acme)" ;;
    esac
done
