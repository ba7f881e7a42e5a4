#!/usr/bin/env bash
# vzn create and sfx with compression: every method and the automatic choice
# round-trip text, an ELF binary, random data and WAV files; the listing
# shows the method chosen per file; solid runs, a small window, the levels,
# --verify, the option checks, and an installer of compressed files that
# runs (when this build has a POSIX stub that fits an installer).
source "$(dirname "$0")/archive_checks.sh"
export TMPDIR=$dir/tmp  # where the work files of create and the installer go; empty between runs
mkdir "$TMPDIR"

mkdir -p src/sub src/sound
head -c 400000 "$vzn" >src/sub/program.elf  # the build's own code, as far as the call filter cares
head -c 60000 /dev/urandom >src/sub/random.bin
: >src/empty.txt
python3 - <<'PY'
import math, random, struct

rng = random.Random(5)
words = "the archive holds every file of an installer and its setup program runs once".split()
with open("src/a.txt", "w") as f:
    f.write(" ".join(rng.choice(words) + ("\n" if rng.random() < 0.1 else "") for _ in range(30000)))

def wav(path, channels, bits, frames):
    if bits == 16:
        samples = b"".join(struct.pack("<h", int(math.sin(i * 0.02 + c) * 20000 + rng.randint(-40, 40)))
                           for i in range(frames) for c in range(channels))
    else:
        samples = bytes(int(128 + math.sin(i * 0.05) * 100 + rng.randint(-2, 2)) for i in range(frames))
    align = channels * bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, 44100, 44100 * align, align, bits) + b"data" + struct.pack("<I", len(samples))
    open(path, "wb").write(header + samples)

wav("src/sound/stereo16.wav", 2, 16, 40000)
wav("src/sound/mono8.wav", 1, 8, 50000)
PY

# methods ARCHIVE: "name=method" of every file, sorted by name.
methods() {
  "$vzn" list --json "$1" | python3 -c 'import json, sys
doc = json.load(sys.stdin)
print(" ".join(sorted("%s=%d" % (e["name"].split("\\")[-1], e["method"]) for e in doc["entries"] if not e["directory"])))'
}

packed_text() {  # packed_text ARCHIVE: the packed size of a.txt
  "$vzn" list --json "$1" | python3 -c 'import json, sys
print([e["packedSize"] for e in json.load(sys.stdin)["entries"] if e["name"].endswith("a.txt")][0])'
}

expect_quiet() {  # expect_quiet DESCRIPTION: no warning on standard error (a self-check fallback would warn)
  [ ! -s "$dir/stderr.txt" ] || fail "$1: $(cat "$dir/stderr.txt")"
}

# --- every method, and the automatic choice: extract and compare
for method in 0 1 2 3 4 5 store auto; do
  expect_success "create -m $method" create -m "$method" "m$method.vzn" src
  expect_quiet "create -m $method"
  expect_success "extract of -m $method" extract -o "out-$method" "m$method.vzn"
  same_tree "-m $method round trip" src "out-$method/src"
  expect_success "test of -m $method" test "m$method.vzn"
done
expect "auto: sound to 5, text and code to LZ, random and empty stored" \
  "a.txt=3 empty.txt=0 mono8.wav=5 program.elf=3 random.bin=0 stereo16.wav=5" "$(methods mauto.vzn)"
expect "-m 0 stores everything" \
  "a.txt=0 empty.txt=0 mono8.wav=0 program.elf=0 random.bin=0 stereo16.wav=0" "$(methods m0.vzn)"
expect "-m 2: LZ named 2, even for sound" \
  "a.txt=2 empty.txt=0 mono8.wav=2 program.elf=2 random.bin=0 stereo16.wav=2" "$(methods m2.vzn)"
case "$(methods m5.vzn)" in
  *"mono8.wav=5 "*"stereo16.wav=5") ;;
  *) fail "-m 5 codes the WAV files as sound: $(methods m5.vzn)" ;;
esac
expect_success "list of the automatic choice" list mauto.vzn
grep -q ' m5 .*stereo16.wav$' "$dir/stdout.txt" || fail "the table shows method 5 for stereo16.wav"
grep -q ' m3 .*a.txt$' "$dir/stdout.txt" || fail "the table shows method 3 for a.txt"
expect_success "list --json" list --json mauto.vzn
json_check "compressed entries: version 11, smaller than the file" \
  'all(e["version"] == 11 and e["packedSize"] < e["size"] for e in doc["entries"] if not e["directory"] and e["method"] != 0)'
[ "$(stat -c %s mauto.vzn)" -lt "$(stat -c %s m0.vzn)" ] || fail "auto makes a smaller archive than -m 0"

# --- solid: the files continue each other's window
cp src/a.txt src/sub/a-copy.txt
expect_success "create --solid" create --solid solid.vzn src
expect_quiet "create --solid"
expect_success "extract of a solid archive" extract -o solid solid.vzn
same_tree "solid round trip" src solid/src
expect_success "extract of one file of a solid archive" extract -o solid-one solid.vzn 'src/sub/random.bin'
cmp -s src/sub/random.bin solid-one/src/sub/random.bin || fail "one file of a solid archive"
expect_success "list --json of the solid archive" list --json solid.vzn
json_check "the copy of a.txt refers to a.txt" \
  '[e["packedSize"] < 1000 for e in doc["entries"] if e["name"].endswith("a-copy.txt")] == [True]'
rm src/sub/a-copy.txt

# --- threads: the same inputs give the same archive byte for byte whatever
# the thread count, solid or not, with runs longer than a 4 MiB piece
mkdir threads
python3 - <<'PY'
import random
rng = random.Random(9)
words = "the archive holds every file of an installer and its setup program runs once".split()
for name, count in (("one.txt", 900000), ("two.txt", 700000)):
    with open("threads/" + name, "w") as f:
        f.write(" ".join(rng.choice(words) + str(rng.randint(0, 999)) for _ in range(count)))
PY
cp src/sub/program.elf src/sound/stereo16.wav src/sub/random.bin threads/
for solid in --solid --no-solid; do
  expect_success "create -T 1 $solid" create -T 1 $solid "t1$solid.vzn" threads
  expect_success "create --threads 3 $solid" create --threads 3 $solid "t3$solid.vzn" threads
  cmp -s "t1$solid.vzn" "t3$solid.vzn" || fail "$solid: 1 and 3 threads write the same archive"
done
expect_success "test of a solid archive made on 3 threads" test "t3--solid.vzn"
expect_failure "-T 0" 8 "error 32773: -T takes a number of threads from 1 to 256" create -T 0 x.vzn src

# --- a 32 KiB window on a larger file; the levels
expect_success "create --dict 32K" create --dict 32K -m 3 dict.vzn src/a.txt
expect_success "extract of --dict 32K" extract -o dict dict.vzn
cmp -s src/a.txt dict/src/a.txt || fail "--dict 32K round trip"
for level in 1 9; do
  expect_success "create --level $level" create --level "$level" "level$level.vzn" src
  expect_success "extract of --level $level" extract -o "level$level" "level$level.vzn"
  same_tree "--level $level round trip" src "level$level/src"
done
expect "--level 1 names LZ 1, --level 9 names it 4" "a.txt=1 a.txt=4" \
  "$(methods level1.vzn | grep -o 'a.txt=[0-9]') $(methods level9.vzn | grep -o 'a.txt=[0-9]')"
[ "$(packed_text level9.vzn)" -lt "$(packed_text level1.vzn)" ] || fail "--level 9 packs the text smaller than --level 1"

# --- --verify, also of an encrypted volume set
expect_success "create --verify" create --verify verified.vzn src
expect "--verify reports" "verified: 6 files identical to the sources" "$(tail -n 1 "$dir/stdout.txt")"
expect_success "create --verify of encrypted volumes" create --verify -p secret --dir-password hidden \
  --volume-size 100K --solid set.vzn src
expect "--verify of a volume set reports" "verified: 6 files identical to the sources" "$(tail -n 1 "$dir/stdout.txt")"
[ -e set.001 ] || fail "the volume set has a second volume"
expect "no temporary file stays behind" "" "$(ls -A "$TMPDIR")"

# --- option checks
expect_failure "-m 6" 8 "error 32773: method '6' is unknown" create -m 6 x.vzn src
expect_failure "-m lz" 8 "error 32773: method 'lz' is unknown" create -m lz x.vzn src
expect_failure "--level 0" 8 "error 32773: --level takes a number from 1 to 9" create --level 0 x.vzn src
expect_failure "--level 10" 8 "error 32773: --level takes" create --level 10 x.vzn src
for size in 16K 48K 8M; do
  expect_failure "--dict $size" 8 "error 32773: --dict takes a power of two from 32K to 4M" create --dict "$size" x.vzn src
done
expect_success "--dict as a byte count" create --dict 65536 x.vzn src/a.txt
[ ! -e x.vzn.001 ] || fail "no stray volume"

# --- an installer of compressed files: the setup program copies what it finds
mkdir payload
cp -r src/* payload/
printf '#!/bin/sh\ncp -r . "$1"\n' >payload/setup.sh
if (cd payload && "$vzn" sfx --stub posix --silent --setup "setup.sh|$dir/installed" -o ../inst.run .) \
  >/dev/null 2>"$dir/sfx.txt"; then
  ./inst.run >/dev/null 2>&1 || fail "the installer of compressed files: exit status $?"
  same_tree "the installer's files" payload "$dir/installed"
  expect "the installer's archive is compressed" "a.txt=3" "$(methods inst.run | grep -o 'a.txt=[0-9]')"
  expect_success "list --json of the installer" list --json inst.run
  json_check "an installer is solid by default" 'doc["archive"]["solid"] is True'
  (cd payload && "$vzn" sfx --stub posix --silent --no-solid --setup setup.sh -o ../inst-files.run .) >/dev/null ||
    fail "vzn sfx --no-solid"
  expect_success "list --json of the installer made with --no-solid" list --json inst-files.run
  json_check "--no-solid: each file starts afresh" 'doc["archive"]["solid"] is False'
elif grep -qE "must begin within the first|no posix stub" "$dir/sfx.txt"; then
  echo "installer part skipped: $(cat "$dir/sfx.txt")"
else
  fail "vzn sfx: $(cat "$dir/sfx.txt")"
fi

finish "vzn compress"
