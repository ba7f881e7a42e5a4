#!/usr/bin/env bash
# vzn keygen, cert and signed archives: with the build's master key the
# signature verifies under each digest, with headers hidden, over every volume
# of a set and in an installer, and any change before a block breaks it; a
# certificate from another key never verifies, a block taken away is malformed,
# extract checks before it writes, and the signer's key shows as a fingerprint
# that a name copied from another certificate does not change.
# Usage: vzn_sign_test.sh VZN [MASTER_KEY]
set -u
vzn=$(realpath "$1")
master=${2:+$(realpath "$2")}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1  # names are stored as given: pack relative paths
fails=0

expect() {  # expect DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected '$2', got '$3'"
    fails=$((fails + 1))
  fi
}

verified() {  # verified ARCHIVE [LIST OPTIONS...]: the signer when the check passed
  "$vzn" list --json "$@" 2>/dev/null | tr -d '\n' | grep -o '"verified": *true, *"signer": *"[^"]*"' | sed 's/.*"signer": *"//; s/"$//'
}

mkdir src
printf 'hello signed world\n' >"$dir/src/a.txt"
head -c 6000 /dev/urandom >"$dir/src/b.bin"

"$vzn" keygen -o "$dir/signer.key" --public "$dir/signer.pub"
expect "private key mode" 600 "$(stat -c %a "$dir/signer.key")"
expect "public key size" 258 "$(stat -c %s "$dir/signer.pub")"

"$vzn" keygen -o "$dir/other.key" --public "$dir/other.pub"
"$vzn" cert --master "$dir/other.key" --signer "$dir/signer.pub" --name "Nobody" -o "$dir/other.cert"
expect "certificate size" $((384 + 7)) "$(stat -c %s "$dir/other.cert")"
"$vzn" create --sign "$dir/signer.key" --cert "$dir/other.cert" "$dir/other.vzn" src || fails=$((fails + 1))
"$vzn" list "$dir/other.vzn" >/dev/null 2>"$dir/err"
grep -q '^error 9034:' "$dir/err" || { echo "FAIL a foreign certificate is refused: $(cat "$dir/err")"; fails=$((fails + 1)); }

"$vzn" cert --master "$dir/other.key" --signer "$dir/signer.pub" --name "$(printf 'n%.0s' $(seq 93))" \
  -o "$dir/long.cert" 2>/dev/null
expect "too long a name" 8 $?
"$vzn" create --sign "$dir/signer.key" "$dir/x.vzn" src 2>/dev/null
expect "--sign without --cert" 8 $?

if [ -n "$master" ]; then
  "$vzn" cert --master "$master" --signer "$dir/signer.key" --name "ACME Signer" -o "$dir/signer.cert"
  for digest in sha512 sha256 md5; do
    "$vzn" create --sign "$dir/signer.key" --cert "$dir/signer.cert" --digest $digest "$dir/$digest.vzn" src
    expect "signed with $digest" "ACME Signer" "$(verified "$dir/$digest.vzn")"
  done
  "$vzn" create --sign "$dir/signer.key" --cert "$dir/signer.cert" --dir-password dp "$dir/hidden.vzn" src
  expect "signed with hidden headers" "ACME Signer" "$(verified "$dir/hidden.vzn" --dir-password dp)"
  "$vzn" create --sign "$dir/signer.key" --cert "$dir/signer.cert" --volume-size 2K "$dir/set.vzn" src
  expect "signed volume set" "ACME Signer" "$(verified "$dir/set.vzn")"
  for volume in "$dir"/set.*; do
    [ "$(stat -c %s "$volume")" -le 2048 ] || { echo "FAIL $volume passes the volume size"; fails=$((fails + 1)); }
  done

  offset=$(grep -boa 'hello signed' "$dir/sha256.vzn" | cut -d: -f1)
  printf 'J' | dd of="$dir/sha256.vzn" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  "$vzn" list "$dir/sha256.vzn" >/dev/null 2>"$dir/err"
  grep -q '^error 9009:' "$dir/err" || { echo "FAIL a changed byte breaks the signature: $(cat "$dir/err")"; fails=$((fails + 1)); }
  # An installer's signature covers its stub too.
  printf 'stub%.0s' $(seq 700) >stub
  "$vzn" sfx --stub ./stub --setup 'src\a.txt' --sign "$dir/signer.key" --cert "$dir/signer.cert" \
    -o installer src
  expect "signed installer" "ACME Signer" "$(verified installer)"
  printf 'S' | dd of=installer bs=1 seek=10 conv=notrunc 2>/dev/null
  "$vzn" list installer >/dev/null 2>"$dir/err"
  grep -q '^error 9009:' "$dir/err" || { echo "FAIL a changed stub byte breaks the signature"; fails=$((fails + 1)); }
  # list and test say plainly whether an archive is signed; --master-key
  # replaces the trust anchor for one command.
  "$vzn" test "$dir/sha512.vzn" >"$dir/out"
  fingerprint=$("$vzn" hash --algo sha256 "$dir/signer.pub" | cut -d' ' -f1)
  grep -q "^signature: verified, signed by ACME Signer (key $fingerprint) at " "$dir/out" ||
    { echo "FAIL test shows the signer and its key: $(cat "$dir/out")"; fails=$((fails + 1)); }
  expect "json shows the signer's key" "$fingerprint" \
    "$("$vzn" list --json "$dir/sha512.vzn" | tr -d '\n' | grep -o '"signerKey": *"[0-9a-f]*"' | grep -o '[0-9a-f]\{64\}')"
  "$vzn" create "$dir/unsigned.vzn" src
  expect "an unsigned archive says so" "signature: none" "$("$vzn" test "$dir/unsigned.vzn" | head -n 1)"
  "$vzn" test --master-key "$dir/other.pub" "$dir/sha512.vzn" >/dev/null 2>"$dir/err"
  grep -q '^error 9034:' "$dir/err" || { echo "FAIL another trust anchor refuses the signer"; fails=$((fails + 1)); }
  # The signed flag without its block is a block taken away, never "unsigned".
  size=$(stat -c %s "$dir/sha512.vzn")
  { head -c $((size - 520 - 7)) "$dir/sha512.vzn"; tail -c 7 "$dir/sha512.vzn"; } >"$dir/stripped.vzn"
  "$vzn" test "$dir/stripped.vzn" >/dev/null 2>"$dir/err"
  expect "a stripped block: exit status" 8 $?
  grep -q '^error 9008:' "$dir/err" || { echo "FAIL a stripped block is malformed: $(cat "$dir/err")"; fails=$((fails + 1)); }
  # Every volume carries its own block: an entry changed in the first volume
  # is found, named by its volume, and nothing is extracted.
  "$vzn" create -m store --sign "$dir/signer.key" --cert "$dir/signer.cert" --volume-size 2K "$dir/inject.vzn" src
  offset=$(grep -boa 'hello signed' "$dir/inject.vzn" | cut -d: -f1)
  [ -n "$offset" ] || { echo "FAIL the first volume holds a.txt"; fails=$((fails + 1)); }
  printf 'J' | dd of="$dir/inject.vzn" bs=1 seek="${offset:-0}" conv=notrunc 2>/dev/null
  "$vzn" list "$dir/inject.vzn" >/dev/null 2>"$dir/err"
  grep -q "^error 9009: .*volume 1 ('$dir/inject.vzn')" "$dir/err" ||
    { echo "FAIL an entry injected into the first volume: $(cat "$dir/err")"; fails=$((fails + 1)); }
  "$vzn" extract -o "$dir/injected" "$dir/inject.vzn" 2>/dev/null
  expect "extract refuses the changed set: exit status" 8 $?
  expect "extract refuses the changed set: nothing written" "" "$(ls -A "$dir/injected" 2>/dev/null)"
  # extract checks as test does; --require-signature refuses what is not signed.
  "$vzn" extract --master-key "$dir/other.pub" -o "$dir/foreign" "$dir/sha512.vzn" 2>"$dir/err"
  grep -q '^error 9034:' "$dir/err" || { echo "FAIL extract honours --master-key: $(cat "$dir/err")"; fails=$((fails + 1)); }
  expect "extract under another anchor: nothing written" "" "$(ls -A "$dir/foreign" 2>/dev/null)"
  for command in list test extract; do
    "$vzn" $command --require-signature "$dir/unsigned.vzn" >/dev/null 2>"$dir/err"
    expect "$command --require-signature on an unsigned archive: exit status" 8 $?
    grep -q '^error 9008: .*is not signed' "$dir/err" || { echo "FAIL $command --require-signature: $(cat "$dir/err")"; fails=$((fails + 1)); }
  done
  "$vzn" extract --require-signature -o "$dir/required" "$dir/sha512.vzn" ||
    { echo "FAIL extract --require-signature of a signed archive"; fails=$((fails + 1)); }
  cmp -s src/a.txt "$dir/required/src/a.txt" || { echo "FAIL the signed archive extracts"; fails=$((fails + 1)); }
  # A certified signer may end its certificate with the last block of
  # another's, which carries that one's name; the key's fingerprint stays its own.
  "$vzn" keygen -o "$dir/maker.key" --public "$dir/maker.pub"
  "$vzn" cert --master "$master" --signer "$dir/maker.pub" --name "Trusted Maker" -o "$dir/maker.cert"
  { head -c 256 "$dir/signer.cert"; tail -c +257 "$dir/maker.cert"; } >"$dir/spliced.cert"
  "$vzn" create --sign "$dir/signer.key" --cert "$dir/spliced.cert" "$dir/spliced.vzn" src
  "$vzn" test "$dir/spliced.vzn" >"$dir/out"
  grep -q "^signature: verified, signed by Trusted Maker (key $fingerprint) at " "$dir/out" ||
    { echo "FAIL a spliced name shows the signing key: $(cat "$dir/out")"; fails=$((fails + 1)); }
  printf 'trailing' >>"$dir/md5.vzn"
  expect "bytes after the archive do not count" "ACME Signer" "$(verified "$dir/md5.vzn")"
fi

[ "$fails" -eq 0 ] && echo "all passed"
exit $((fails > 0))
