#!/usr/bin/env bash
# vzn create, list, test and extract of plain and solid archives: round trips,
# the JSON listing, patterns, --flat, --overwrite, damaged data, usage errors.
source "$(dirname "$0")/archive_checks.sh"

mkdir -p src/sub/deeper
printf 'alpha\n' >src/a.txt
printf 'read only\n' >src/ro.txt
chmod a-w src/ro.txt
printf 'gamma\n' >src/sub/c.txt
head -c 70000 /dev/urandom >src/sub/b.bin
printf 'umlaut\n' >"src/name with spaces & $(printf '\xc3\xbc').txt"
printf 'old\n' >src/old.txt
touch -d '2010-05-06 07:08:10' src/old.txt
comment=$(printf 'say "hi"\tand\\or\nbye \xc3\xbc')

# --- create and list
expect_success "create" create --comment "$comment" plain.vzn src
expect_success "list" list plain.vzn
grep -q 'src\\sub\\b.bin$' "$dir/stdout.txt" || fail "the table names src\\sub\\b.bin"
grep -q '^ *70000 *70000  store ' "$dir/stdout.txt" || fail "the table shows size, packed size and method of b.bin"
expect_success "list --json" list --json plain.vzn
json_check "json: the archive's properties" \
  'doc["archive"]["solid"] is False and doc["archive"]["multiVolume"] is False and doc["archive"]["encryptedHeaders"] is False'
json_check "json: the comment with quotes, tab, backslash, line end and umlaut" \
  "doc['archive']['comment'] == 'say \"hi\"\\tand\\\\or\\nbye \\u00fc'"
json_check "json: an unsigned archive" \
  'doc["archive"]["signature"] == {"verified": False, "signer": None, "signerKey": None, "signedAt": None}'
json_check "json: every file and folder once" \
  'sorted(e["name"] for e in doc["entries"]) == sorted(["src\\", "src\\a.txt", "src\\ro.txt", "src\\sub\\", "src\\sub\\c.txt", "src\\sub\\b.bin", "src\\sub\\deeper\\", "src\\name with spaces & \u00fc.txt", "src\\old.txt"])'
json_check "json: folders before what they hold" \
  '[e["name"] for e in doc["entries"]].index("src\\sub\\") < [e["name"] for e in doc["entries"]].index("src\\sub\\c.txt")'
json_check "json: directory entries, named with a final backslash, without a time" \
  'all(e["directory"] == e["name"].endswith("\\") == (e["modified"] is None) for e in doc["entries"])'
json_check "json: stored file fields" \
  'all(e["size"] == e["packedSize"] and e["method"] == 0 and e["version"] == 20 and e["encryption"] == "none" for e in doc["entries"] if not e["directory"])'
json_check "json: the read-only attribute" \
  '[e["attributes"] & 1 for e in doc["entries"] if e["name"] == "src\\ro.txt"] == [1]'
json_check "json: the modification time" \
  '[e["modified"] for e in doc["entries"] if e["name"] == "src\\old.txt"] == ["2010-05-06T07:08:10"]'
crc=$("$vzn" hash --algo crc32 src/sub/b.bin | cut -d' ' -f1)
json_check "json: the CRC as vzn hash prints it" \
  "[e['crc'] for e in doc['entries'] if e['name'] == 'src\\\\sub\\\\b.bin'] == ['$crc']"

# --- test and extract
expect_success "test" test plain.vzn
expect "test summary" "6 files tested, 0 damaged" "$(tail -n 1 "$dir/stdout.txt")"
expect_success "extract" extract -o out plain.vzn
same_tree "extract" src out/src
[ -d out/src/sub/deeper ] || fail "extract creates the empty folder"
expect "extract keeps the modification time" "2010-05-06 07:08:10" "$(date -r out/src/old.txt '+%Y-%m-%d %H:%M:%S')"
expect "extract keeps read-only" "-r--r--r--" "$(stat -c %A out/src/ro.txt)"
(cd out && "$vzn" extract ../plain.vzn 'src/a.txt' >/dev/null 2>&1) || fail "extract into the current folder"
[ -f out/src/a.txt ] || fail "extract into the current folder writes there"

# --- solid
expect_success "create --solid" create --solid solid.vzn src
expect_success "list --json of a solid archive" list --json solid.vzn
json_check "json: solid" 'doc["archive"]["solid"] is True and len(doc["entries"]) == 9'
expect_success "extract of a solid archive" extract -o solid solid.vzn
same_tree "solid round trip" src solid/src
expect_success "selection from a solid archive" extract -o solid-one solid.vzn 'src/sub/c.txt'
expect "selection from a solid archive writes the one file" "src/sub/c.txt" "$(cd solid-one && find . -type f | sed 's|^\./||')"

# --- --flat and patterns
expect_success "extract --flat" extract --flat -o flat plain.vzn
[ -f flat/b.bin ] && [ -f flat/c.txt ] && [ -f flat/a.txt ] && [ ! -e flat/src ] || fail "--flat drops the stored paths"
expect_success "extract a folder's pattern" extract -o pattern plain.vzn 'src/sub/*'
[ -f pattern/src/sub/b.bin ] && [ -f pattern/src/sub/c.txt ] && [ ! -e pattern/src/a.txt ] ||
  fail "src/sub/* extracts src/sub only"
expect_success "extract by extension" extract -o ext plain.vzn '*.bin' 'src/a.txt'
expect "patterns select by name" "src/a.txt src/sub/b.bin" "$(cd ext && find . -type f | sed 's|^\./||' | sort | xargs)"

# --- existing files
mkdir -p keep/src
printf 'mine\n' >keep/src/a.txt
expect_success "--overwrite never" extract -o keep --overwrite never plain.vzn
expect "--overwrite never keeps the existing file" "mine" "$(cat keep/src/a.txt)"
[ -f keep/src/sub/c.txt ] || fail "--overwrite never still extracts the other files"
touch -d '2030-01-01' keep/src/old.txt
touch -d '2001-01-01' keep/src/a.txt
expect_success "--overwrite newer" extract -o keep --overwrite newer plain.vzn
expect "--overwrite newer replaces an older file" "alpha" "$(cat keep/src/a.txt)"
expect "--overwrite newer keeps a newer file" "2030-01-01" "$(date -r keep/src/old.txt +%Y-%m-%d)"
printf 'mine\n' >keep/src/a.txt
expect_success "overwrite by default" extract -o keep plain.vzn
expect "extract overwrites by default" "alpha" "$(cat keep/src/a.txt)"

# --- an entry named like the archive never overwrites it
mkdir inner && printf 'not an archive\n' >inner/self.vzn
(cd inner && "$vzn" create ../self.vzn self.vzn) || fail "create self.vzn"
expect_failure "extract over the archive itself" 8 "error 8908: an entry would overwrite the archive itself" \
  extract self.vzn
expect_success "the archive is intact" list self.vzn

# --- create: what it stores and what it refuses
mkdir here && cp -r src here/ && cd here
expect_success "create . with the archive inside" create self.vzn .
expect_success "list of self.vzn" list --json self.vzn
json_check "the archive being written is not stored in itself" \
  'all(e["name"] != "self.vzn" for e in doc["entries"]) and any(e["name"] == "src\\a.txt" for e in doc["entries"])'
cd "$dir/run"
expect_failure "missing PATH" 5 "error 2: cannot find 'nothing'" create x.vzn nothing
expect_failure "unknown method" 8 "error 32773: method 'lz' is unknown: -m takes 0 to 5, store or auto" create -m lz x.vzn src
expect_failure "bad size" 8 "error 32773: --volume-size" create --volume-size 12X x.vzn src
[ ! -e x.vzn ] || fail "a refused create writes nothing"
# --- an output that is one of the inputs: refused before anything is written
printf 'only copy\n' >g.txt
ln g.txt g-link.txt
for args in "g.txt g.txt" "./g.txt g.txt" "g-link.txt src g.txt"; do
  set -- $args
  out=$1
  shift
  expect_failure "create $out $*" 8 "error 32773: '" create "$out" "$@"
  grep -q "is the output and one of the inputs" "$dir/stderr.txt" || fail "create $out $*: the error says why"
  expect "create $out $*: the source is kept" "only copy" "$(cat g.txt)"
done
expect_failure "sfx -o g.txt g.txt" 8 "error 32773: 'g.txt' is the output and one of the inputs" \
  sfx --setup g.txt -o g.txt g.txt
expect "sfx over its input: the source is kept" "only copy" "$(cat g.txt)"

# --- the archive is written beside the target and renamed into place
expect_success "create of the archive to replace" create keep.vzn src/a.txt
expect_success "create over the old archive" create keep.vzn src/sub/c.txt
expect_success "list of the replaced archive" list --json keep.vzn
json_check "the new archive replaced the old one" '[e["name"] for e in doc["entries"]] == ["src\\sub\\c.txt"]'
expect "a finished create leaves no temporary file" "" "$(ls | grep '~')"
expect_success "method store" create -m store stored.vzn src/a.txt
expect_success "method 0" create -m 0 stored.vzn src/a.txt

# --- damaged data: one byte of b.bin's stored contents flipped
python3 - plain.vzn damaged.vzn src/sub/b.bin <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(open(sys.argv[3], "rb").read()[:64]) + 1000
data[at] ^= 0x55
open(sys.argv[2], "wb").write(data)
PY
expect_failure "test of a damaged archive" 4 "error 9964: 1 of 6 files are damaged" test damaged.vzn
grep -q '^FAILED src\\sub\\b.bin: ' "$dir/stdout.txt" || fail "test names the damaged entry"
expect_failure "extract of a damaged archive" 4 "error 9964: invalid or damaged data: 'src\\sub\\b.bin'" \
  extract -o damaged damaged.vzn

# --- usage errors and bad archives
for command in list test extract create; do
  expect_failure "$command with an unknown option" 8 "error 32773: unknown option '--frob'" "$command" --frob plain.vzn
done
expect_failure "--overwrite ask without a terminal" 8 "error 32773: --overwrite ask needs a terminal" \
  extract --overwrite ask plain.vzn
expect_failure "--overwrite with an unknown mode" 8 "error 32773: --overwrite takes" extract --overwrite maybe plain.vzn
expect_failure "list of a missing archive" 5 "error 5: cannot open 'missing.vzn'" list missing.vzn
expect_failure "list of a file that is no archive" 8 "error 9977: not a VZN archive" list src/a.txt

finish "vzn archive"
