#!/usr/bin/env bash
# vzn hash: published CRC-32 and MD5, the format's SHA-256/SHA-512, and the
# exit-status convention.
set -u
vzn=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0

expect() {  # expect DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected '$2', got '$3'"
    fails=$((fails + 1))
  fi
}

printf '123456789' >"$dir/check"
printf 'a%.0s' $(seq 55) >"$dir/a55"
printf 'a%.0s' $(seq 111) >"$dir/a111"

expect "crc32" cbf43926 "$("$vzn" hash --algo crc32 "$dir/check" | cut -d' ' -f1)"
expect "md5" 25f9e794323b453885f5181f1b624d0b "$("$vzn" hash --algo md5 "$dir/check" | cut -d' ' -f1)"
expect "sha256 of 55 bytes" 8dae2213be49843815e7ced67d8cbe7da18847dca23ed21b3ad0647012178096 \
  "$("$vzn" hash "$dir/a55" | cut -d' ' -f1)"
expect "sha512 of 111 bytes" 8feb020add9ee50cca0cdd4ffed5094b3806b274136deac802d792ecdc9438e06f024bac895aab37185a2191b6f95d30814bee57366dac4319e26f86fb15f4f8 \
  "$("$vzn" hash --algo sha512 "$dir/a111" | cut -d' ' -f1)"
expect "one line per file" 2 "$("$vzn" hash --algo md5 "$dir/check" "$dir/a55" | wc -l)"

"$vzn" hash "$dir/missing" >/dev/null 2>"$dir/err"
expect "missing file exit status" 5 $?
expect "missing file message" "error 5: cannot open '$dir/missing'" "$(cat "$dir/err")"

"$vzn" hash --algo sha1 "$dir/check" >/dev/null 2>"$dir/err"
expect "unknown algorithm exit status" 8 $?
grep -q '^error 32773: unknown algorithm' "$dir/err" || { echo "FAIL unknown algorithm message"; fails=$((fails + 1)); }

"$vzn" frobnicate >/dev/null 2>&1
expect "unknown command exit status" 8 $?
"$vzn" --help | grep -q 'differ from the' || { echo "FAIL help mentions the SHA difference"; fails=$((fails + 1)); }

[ $fails -eq 0 ] && echo "all vzn hash checks passed"
exit $fails
