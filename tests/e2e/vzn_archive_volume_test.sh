#!/usr/bin/env bash
# Archives split into volumes: the round trip, and without a terminal a
# missing volume ends instead of a question: within a split file as damaged
# data (9964, the file is cut short), between files with 9952.
source "$(dirname "$0")/archive_checks.sh"

mkdir -p src
head -c 100000 /dev/urandom >src/big.bin
printf 'small\n' >src/small.txt

expect_success "create --volume-size" create --volume-size 20K set.vzn src
[ -f set.001 ] && [ -f set.004 ] || fail "the volumes are named set.001, set.002, ..."
[ "$(stat -c %s set.vzn)" -le 20480 ] || fail "a volume is at most --volume-size bytes"
expect_success "list of a volume set" list --json set.vzn
json_check "json: a multi-volume archive, each file once" \
  'doc["archive"]["multiVolume"] is True and sorted(e["name"] for e in doc["entries"]) == ["src\\", "src\\big.bin", "src\\small.txt"]'
json_check "json: the split file's packed size adds up" \
  '[e["packedSize"] for e in doc["entries"] if e["name"] == "src\\big.bin"] == [100000]'
expect_success "test of a volume set" test set.vzn
expect_success "extract of a volume set" extract -o out set.vzn
same_tree "volume set round trip" src out/src

expect_success "create --volume-size with encryption" create --volume-size 16K -p pw enc.vzn src
expect_success "extract of an encrypted volume set" extract -p pw -o enc enc.vzn
same_tree "encrypted volume set round trip" src enc/src

mv set.002 elsewhere.002
expect_failure "extract with a volume missing inside a file" 4 \
  "error 9964: invalid or damaged data: 'src\\big.bin' (its next volume 'set.002' is missing)" extract -o missing set.vzn
expect_failure "test with a volume missing inside a file" 4 "error 9964: " test set.vzn
mv elsewhere.002 set.002
expect_success "list with a missing volume lists what is there" list set.vzn

finish "vzn archive volume"
