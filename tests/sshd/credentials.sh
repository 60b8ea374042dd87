# The test accounts' passwords and key passphrases, shared by the light test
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
