#!/usr/bin/env bash
# Decrypts a sealed preference file (VaultStore.json or one of its backups) with the
# openssl command-line tool and prints the JSON text it holds.
#
#   tools/vault-decrypt.sh FILE KEYTEXT
#       KEYTEXT: the store's derived key text (40 lower-case hex digits, or "" for an
#       empty secret).
#   tools/vault-decrypt.sh FILE --derive SECRET DEVICE_ID SUFFIX
#       derives the key text as the game does: SHA-1 of SECRET, DEVICE_ID and SUFFIX run
#       together (ASCII only), written in lower-case hex.
#
# The cipher key is the key text's first 16 characters as UTF-16LE (each followed by a
# zero byte) and the vector its first 8 characters likewise, padded with 0x01 bytes.
set -euo pipefail

usage() {
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

[[ $# -ge 2 ]] || usage
file=$1
shift
if [[ $1 == --derive ]]; then
    [[ $# -eq 4 ]] || usage
    secret=$2 device=$3 suffix=$4
    if [[ -z $secret ]]; then
        keytext=""
    else
        keytext=$(printf '%s' "$secret$device$suffix" | openssl dgst -sha1 -r | cut -d' ' -f1)
    fi
else
    [[ $# -eq 1 ]] || usage
    keytext=$1
fi

# Hex of GetRijKey(keytext, size): UTF-16LE code units, then 0x01 bytes up to size.
rij_hex() {
    local text=$1 size=$2 out="" i
    for ((i = 0; i < ${#text} && 2 * i < size; i++)); do
        out+=$(printf '%02x00' "'${text:i:1}")
    done
    while ((${#out} < 2 * size)); do out+="01"; done
    printf '%s' "${out:0:$((2 * size))}"
}

[[ -r $file ]] || { echo "vault-decrypt: cannot read '$file'" >&2; exit 2; }
openssl enc -d -aes-256-cbc -K "$(rij_hex "$keytext" 32)" -iv "$(rij_hex "$keytext" 16)" \
    -in "$file"
