#!/usr/bin/env bash
# A destination without room: create fails with the disk-full result, and extract compares what the entries need with
# the free space first and stops with the disk-full result (exit 6) before
# writing; with --no-space-check the write that finds the disk full ends the
# same way. Needs a small tmpfs (root); skipped (77) where none can be mounted.
source "$(dirname "$0")/archive_checks.sh"

mkdir small
if ! mount -t tmpfs -o size=1m tmpfs small 2>/dev/null; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi
trap 'umount "$dir/run/small"; rm -rf "$dir"' EXIT

mkdir src
head -c 3000000 /dev/zero >src/zeros.bin  # 3 MB that pack into a few KB
printf 'small\n' >src/a.txt
expect_success "create" create big.vzn src

expect_failure "extract onto 1 MiB: refused before writing" 6 \
  "error 101: cannot write: the disk is full: the entries need 3000006 bytes, more than '$dir/run/small/out' has free" \
  extract -o small/out big.vzn
grep -q -- "--no-space-check" "$dir/stderr.txt" || fail "the refusal names --no-space-check"
expect "the refusal writes nothing" "" "$(ls -A small)"

expect_failure "extract --no-space-check onto 1 MiB: the write finds the disk full" 6 \
  "error 101: cannot write: the disk is full: '$dir/run/small/out/src/zeros.bin'" \
  extract --no-space-check -o small/out big.vzn
[ ! -e small/out/src/zeros.bin ] || fail "the file that did not fit is not left behind"

expect_success "what fits is extracted" extract -o small/fits big.vzn src/a.txt
expect "the file that fits" "small" "$(cat small/fits/src/a.txt 2>/dev/null)"

# create: the archive does not fit; nothing of it stays behind.
head -c 2000000 /dev/urandom >random.bin
expect_failure "create onto 1 MiB" 6 "error 101: " create -m store small/random.vzn random.bin
expect "a failed create leaves nothing" "" "$(ls -A small | grep random)"

finish vzn_disk_space
