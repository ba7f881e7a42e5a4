#!/usr/bin/env bash
# Encrypted entries (AES-128 and AES-256) and an encrypted list of entries:
# round trips with the right password from the option or the environment,
# and without a terminal a clear error for a wrong or missing one.
source "$(dirname "$0")/archive_checks.sh"

mkdir -p src/sub
printf 'secret one\n' >src/one.txt
head -c 50000 /dev/urandom >src/sub/two.bin

for bits in 128 256; do
  expect_success "create AES-$bits" create -p "pass $bits" --aes $bits aes$bits.vzn src
  expect_success "list AES-$bits without a password" list --json aes$bits.vzn
  json_check "json: AES-$bits files" \
    "all(e['encryption'] == ('none' if e['directory'] else 'aes$bits') for e in doc['entries'])"
  expect_success "test AES-$bits" test -p "pass $bits" aes$bits.vzn
  expect_success "extract AES-$bits" extract -p "pass $bits" -o out$bits aes$bits.vzn
  same_tree "AES-$bits round trip" src out$bits/src
  expect_failure "extract AES-$bits with a wrong password" 8 \
    "error 9961: wrong password for 'src" extract -p wrong -o wrong$bits aes$bits.vzn
  expect_failure "test AES-$bits with a wrong password" 8 "error 9961: wrong password for 'src" \
    test -p wrong aes$bits.vzn
done
expect_success "create with the default key size" create -p pw default.vzn src/one.txt
expect_success "list of the default key size" list --json default.vzn
json_check "json: AES-256 by default" 'doc["entries"][0]["encryption"] == "aes256"'

VZN_PASSWORD="pass 256" "$vzn" extract -o env aes256.vzn >/dev/null 2>&1 || fail "extract with VZN_PASSWORD"
same_tree "VZN_PASSWORD round trip" src env/src
expect_failure "extract without a password" 8 "error 9961: 'src" extract -o none aes256.vzn
grep -q 'VZN_PASSWORD' "$dir/stderr.txt" || fail "the missing password's message names VZN_PASSWORD"
expect_failure "--aes without -p" 8 "error 32773: --aes needs -p PW" create --aes 128 x.vzn src
expect_failure "--aes with a wrong size" 8 "error 32773: --aes takes 128 or 256" create -p pw --aes 192 x.vzn src

# --- the list of entries encrypted
expect_success "create --dir-password" create --dir-password hidden --comment visible hidden.vzn src
expect_success "list with --dir-password" list --json --dir-password hidden hidden.vzn
json_check "json: encrypted headers" 'doc["archive"]["encryptedHeaders"] is True and len(doc["entries"]) == 4'
json_check "json: the comment of an archive with encrypted headers" 'doc["archive"]["comment"] == "visible"'
VZN_DIR_PASSWORD=hidden "$vzn" extract -o hidden hidden.vzn >/dev/null 2>&1 || fail "extract with VZN_DIR_PASSWORD"
same_tree "encrypted headers round trip" src hidden/src
expect_failure "list without the directory password" 8 "error 9961: the list of entries of 'hidden.vzn' is encrypted" \
  list hidden.vzn
expect_failure "list with a wrong directory password" 8 \
  "error 9961: wrong password for the list of entries of 'hidden.vzn'" list --dir-password nope hidden.vzn

expect_success "create with both passwords" create -p files --aes 128 --dir-password names both.vzn src
expect_success "extract with both passwords" extract -p files --dir-password names -o both both.vzn
same_tree "both passwords round trip" src both/src
expect_success "test with both passwords" test -p files --dir-password names both.vzn

# --- passwords that stay out of the process list: -p - and --password-file
printf 'from a file\r\nsecond line\n' >pw.txt
expect_success "create with --password-file" create --password-file pw.txt --dir-password-file pw.txt file.vzn src
printf 'from a file\n' | "$vzn" extract -p - --dir-password-file pw.txt -o stdin file.vzn >/dev/null 2>&1 ||
  fail "extract with -p - (one line of standard input)"
same_tree "-p - round trip" src stdin/src
printf 'from a file\nfrom a file\n' | "$vzn" test -p - --dir-password - file.vzn >/dev/null 2>&1 ||
  fail "test with -p - and --dir-password -: one line each"
expect_failure "-p - with nothing on standard input" 8 "error 32773: -p -: standard input holds no line" \
  test -p - file.vzn
expect_failure "--password-file that does not exist" 5 "error 5: --password-file: cannot read 'none.txt'" \
  test --password-file none.txt file.vzn
# While vzn waits for the password file (a pipe), its command line is on view.
mkfifo pw.pipe
"$vzn" test --password-file pw.pipe --dir-password-file pw.txt file.vzn >"$dir/pipe.out" 2>&1 &
waiting=$!
for _ in $(seq 50); do [ -r "/proc/$waiting/cmdline" ] && break; sleep 0.1; done
tr '\0' ' ' <"/proc/$waiting/cmdline" | grep -q "from a file" && fail "the password shows in the process list"
printf 'from a file\n' >pw.pipe
wait $waiting || fail "test with a password from a pipe: $(cat "$dir/pipe.out")"

# --- the empty password: AES-256 takes the all-zero key, AES-128 the MD5 of nothing
printf 'first\n' >src-empty-a.txt
printf 'second entry, same empty password\n' >src-empty-b.txt
for bits in 128 256; do
  expect_success "create AES-$bits with the empty password" create -m store -p "" --aes $bits empty$bits.vzn \
    src-empty-a.txt src-empty-b.txt
  expect_success "extract AES-$bits with -p ''" extract -p "" -o empty$bits empty$bits.vzn
  expect "AES-$bits empty password: the second entry too" "second entry, same empty password" \
    "$(cat empty$bits/src-empty-b.txt 2>/dev/null)"
  printf '\n' | "$vzn" test -p - empty$bits.vzn >/dev/null 2>&1 || fail "an empty line on standard input for AES-$bits"
  printf '\n' >empty-line.txt
  expect_success "test AES-$bits with an empty password file" test --password-file empty-line.txt empty$bits.vzn
  expect_failure "AES-$bits: a password that is not empty is wrong" 8 "error 9961: " test -p x empty$bits.vzn
done
# The stored first entry, decrypted by OpenSSL with the key that the empty password gives.
for case in "256 aes-256-ecb $(printf '0%.0s' $(seq 64))" "128 aes-128-ecb d41d8cd98f00b204e9800998ecf8427e"; do
  set -- $case
  python3 - empty$1.vzn >cipher$1.bin <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
name = data.find(b"src-empty-a.txt")
sys.stdout.buffer.write(data[name + len("src-empty-a.txt"):][:16])
PY
  plain=$(openssl enc -d -$2 -K "$3" -nopad -in cipher$1.bin 2>/dev/null | head -c 6)
  expect "AES-$1: the empty password's key" "first" "$plain"
done

finish "vzn archive password"
