#!/usr/bin/env bash
# Archives that lost their tail, and an entry whose data ends before its
# size: test and extract report damaged data (exit 4), never success and
# never a file-access failure.
source "$(dirname "$0")/archive_checks.sh"

printf 'alpha\n' >a.txt
head -c 3000 /dev/urandom >b.bin
printf 'gamma\n' >c.txt
expect_success "create" create -m store whole.vzn a.txt b.bin c.txt
size=$(stat -c %s whole.vzn)
# Block boundaries (end block gone, an entry gone), inside a header, inside data.
first=$(python3 -c 'import sys; d=open("whole.vzn","rb").read(); print(d.find(b"a.txt") - 35)')
second=$(python3 -c 'import sys; d=open("whole.vzn","rb").read(); print(d.find(b"b.bin") - 35)')
for length in $((size - 7)) "$second" $((second + 10)) $((second + 1000)) $((first + 3)); do
  head -c "$length" whole.vzn >cut.vzn
  expect_failure "test of the archive cut to $length of $size bytes" 4 "error 9964: " test cut.vzn
  expect_failure "extract of the archive cut to $length of $size bytes" 4 "error 9964: " extract -o "out$length" cut.vzn
done

# A stored entry that claims 4 GiB - 1 bytes and holds 3, with their CRC: the
# size field is patched and the header's check value made right again.
printf 'abc' >short.bin
expect_success "create of a 3-byte file" create -m store short.vzn short.bin
python3 - short.vzn <<'PY'
import struct, sys, zlib
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
block = data.find(b"short.bin") - 35
size = struct.unpack_from("<H", data, block + 5)[0]
struct.pack_into("<I", data, block + 29, 0xFFFFFFFF)
check = (zlib.crc32(bytes(data[block + 2:block + size])) ^ 0xFFFFFFFF) & 0xFFFF
struct.pack_into("<H", data, block, check)
open(path, "wb").write(data)
PY
expect_success "list of the patched entry" list --json short.vzn
json_check "json: the entry claims 4 GiB - 1 bytes" '[e["size"] for e in doc["entries"]] == [4294967295]'
expect_failure "test of a stored entry shorter than its size" 4 "error 9964: " test short.vzn
expect_failure "extract of a stored entry shorter than its size" 4 "error 9964: " \
  extract --no-space-check -o short short.vzn
[ ! -e short/short.bin ] || fail "the short entry leaves no file"

finish vzn_truncated
