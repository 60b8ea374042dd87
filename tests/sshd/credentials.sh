# The test accounts' passwords, keys and env lines, shared by the light test
# sshd and the test server image. Sourced, never run.
# shellcheck shell=bash
#
# Read verbatim from here-documents so that quotes, backslashes and dollars are
# exactly what the tests get. None may contain a newline (the env files are
# line-based) or start/end with a space.

IFS= read -r PW_PASS <<'EOF'
p'a"s s\$ 비밀번호
EOF
IFS= read -r PW_SUDO <<'EOF'
수도 s'udo "pw" 2
EOF
IFS= read -r PW_NOPW <<'EOF'
nopw pass 3
EOF
IFS= read -r PW_KEY <<'EOF'
kvtKeyPass4
EOF
IFS= read -r PW_SU <<'EOF'
su user pass 5
EOF
IFS= read -r PW_ROOT <<'EOF'
r"oot's pw 루트 6
EOF
IFS= read -r PP_ED25519 <<'EOF'
ed25519 열쇠 암호 7
EOF
IFS= read -r PP_RSA <<'EOF'
rsa 열쇠 암호 8
EOF
IFS= read -r PP_ECDSA <<'EOF'
ecdsa 열쇠 암호 9
EOF

# ssh-keygen without prompts. RSA generation dominates start-up, so callers
# run every key in the background and wait for all of them.
kvt_keygen() { # FILE COMMENT PASSPHRASE TYPE-ARGS...
    local file=$1 comment=$2 pp=$3
    shift 3
    ssh-keygen -q "$@" -N "$pp" -C "$comment" -f "$file" </dev/null
}

# Starts making kvt_key's six keys in KEYS, adding their pids to keygen_pids.
kvt_account_keys() { # KEYS
    kvt_keygen "$1/id_ed25519" kvt_key-ed25519 "" -t ed25519 & keygen_pids+=($!)
    kvt_keygen "$1/id_ed25519_pp" kvt_key-ed25519-pp "$PP_ED25519" -t ed25519 & keygen_pids+=($!)
    kvt_keygen "$1/id_rsa" kvt_key-rsa "" -t rsa -b 3072 & keygen_pids+=($!)
    kvt_keygen "$1/id_rsa_pp" kvt_key-rsa-pp "$PP_RSA" -t rsa -b 3072 & keygen_pids+=($!)
    kvt_keygen "$1/id_ecdsa" kvt_key-ecdsa "" -t ecdsa -b 256 & keygen_pids+=($!)
    kvt_keygen "$1/id_ecdsa_pp" kvt_key-ecdsa-pp "$PP_ECDSA" -t ecdsa -b 384 & keygen_pids+=($!)
}

# The accounts' lines of an env file, with kvt_key's keys in KEYS.
kvt_account_env() { # KEYS
    printf '%s\n' \
        "PASS_USER=kvt_pass" "PASS_PASSWORD=$PW_PASS" \
        "SUDO_USER=kvt_sudo" "SUDO_PASSWORD=$PW_SUDO" \
        "NOPW_USER=kvt_nopw" "NOPW_PASSWORD=$PW_NOPW" \
        "KEY_USER=kvt_key" "KEY_PASSWORD=$PW_KEY" \
        "KEY_ED25519=$1/id_ed25519" "KEY_ED25519_PP=$1/id_ed25519_pp" "KEY_ED25519_PASSPHRASE=$PP_ED25519" \
        "KEY_RSA=$1/id_rsa" "KEY_RSA_PP=$1/id_rsa_pp" "KEY_RSA_PASSPHRASE=$PP_RSA" \
        "KEY_ECDSA=$1/id_ecdsa" "KEY_ECDSA_PP=$1/id_ecdsa_pp" "KEY_ECDSA_PASSPHRASE=$PP_ECDSA" \
        "SU_USER=kvt_su" "SU_PASSWORD=$PW_SU" \
        "ROOT_PASSWORD=$PW_ROOT"
}
