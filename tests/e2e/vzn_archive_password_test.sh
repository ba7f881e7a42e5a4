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

finish "vzn archive password"
