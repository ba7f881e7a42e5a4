#!/usr/bin/env bash
# Archive sizes and compression speed of `vzn create` beside gzip, zstd and
# xz on the corpus of bench/make_corpus.sh, and method 5 beside flac on the
# WAV files of bench/make_wav.py. Like with like: a solid archive against
# tar | compressor, a non-solid one against the files compressed one by one
# (sizes added up). Method 5 is held against flac's default (-5), with -1
# and -8 beside it for context. The opponents run single-threaded; vzn runs
# on its default threads, and the fastest and the default level also on one
# thread (-T 1) against gzip -1 and -9, where processor time is the speed
# that counts. Every archive is checked with `vzn test` after the timing.
# Usage: bench/compression_vs_tools.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in gzip zstd xz flac tar; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/lib/deps.sh installs it)" >&2; exit 1; }
done
cmake --preset native >/dev/null && cmake --build --preset native --target vzn >/dev/null
vzn=$PWD/build/native/src/cli/vzn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench/make_corpus.sh "$work/corpus" >/dev/null
bench/make_wav.py "$work/wav"
results=$work/results
sync

# measure LABEL OUTPUT COMMAND...: runs the command, then records the label,
# the bytes of OUTPUT (a file, or a folder whose files are added up) and the
# processor seconds taken (user and system, child processes included), which
# other work on the machine does not inflate as it does the elapsed time.
measure() {
  local label=$1 output=$2 seconds; shift 2
  seconds=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>"$work/stderr"; } 2>&1) ||
    { cat "$work/stderr" >&2; return 1; }
  echo "$label $(find "$output" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}') $seconds" >>"$results"
}
vzn_create() {  # vzn_create ARCHIVE FOLDER OPTION...: the folder's contents under their own names
  local archive=$1 folder=$2; shift 2
  (cd "$folder" && "$vzn" create "$@" "$archive" *)
}
tar_to() {  # tar_to OUTPUT COMPRESSOR...: a tar of the corpus, compressed
  local output=$1; shift
  tar -C "$work/corpus" --sort=name -cf - . | "$@" >"$output"
}
each_file() {  # each_file COPY COMPRESSOR...: a copy of the corpus with each file compressed in place
  local copy=$1; shift
  cp -r "$work/corpus" "$copy"
  find "$copy" -type f -print0 | sort -z | xargs -0 "$@"
}

measure corpus "$work/corpus" true
for level in 1 6; do
  measure "vzn-solid-$level-T1" "$work/solid$level-T1.vzn" \
    vzn_create "$work/solid$level-T1.vzn" "$work/corpus" --solid --level $level -T 1
done
for level in 6 9; do
  measure "vzn-solid-$level" "$work/solid$level.vzn" \
    vzn_create "$work/solid$level.vzn" "$work/corpus" --solid --level $level
  measure "vzn-files-$level" "$work/files$level.vzn" vzn_create "$work/files$level.vzn" "$work/corpus" --level $level
done
measure tar-gzip-1 "$work/corpus-1.tar.gz" tar_to "$work/corpus-1.tar.gz" gzip -1
measure tar-gzip-9 "$work/corpus.tar.gz" tar_to "$work/corpus.tar.gz" gzip -9
measure tar-zstd-19 "$work/corpus.tar.zst" tar_to "$work/corpus.tar.zst" zstd -19 -T1 -q
measure tar-xz-9 "$work/corpus.tar.xz" tar_to "$work/corpus.tar.xz" xz -9 -T1
measure files-gzip-9 "$work/gzip" each_file "$work/gzip" gzip -9
measure files-zstd-19 "$work/zstd" each_file "$work/zstd" zstd -19 -T1 -q --rm
measure files-xz-9 "$work/xz" each_file "$work/xz" xz -9 -T1

sounds=$(cd "$work/wav" && ls *.wav | sed 's/\.wav$//')
for sound in $sounds; do
  mkdir "$work/$sound" && cp "$work/wav/$sound.wav" "$work/$sound/"
  measure "$sound" "$work/wav/$sound.wav" true
  measure "vzn-m5-$sound" "$work/$sound-m5.vzn" vzn_create "$work/$sound-m5.vzn" "$work/$sound" -m 5
  measure "vzn-auto9-$sound" "$work/$sound-auto.vzn" vzn_create "$work/$sound-auto.vzn" "$work/$sound" --level 9
  for level in 1 5 8; do
    measure "flac-$level-$sound" "$work/$sound-$level.flac" \
      flac -$level -s -o "$work/$sound-$level.flac" "$work/wav/$sound.wav"
  done
done

for archive in "$work"/*.vzn; do
  "$vzn" test "$archive" >/dev/null || { echo "$archive does not test" >&2; exit 1; }
done

python3 - "$results" $sounds <<'PY'
import sys

rows = {}
for record in open(sys.argv[1]):
    label, size, user, system = record.split()
    rows[label] = (int(size), float(user) + float(system))
corpus = rows["corpus"][0]


def row(label, original):
    size, seconds = rows[label]
    speed = original / 1e6 / max(seconds, 1e-3)
    return f"{label:28} {size:12,} {100 * size / original:7.2f}% {speed:8.1f}"


def compare(ours, theirs, original):
    ratio = rows[ours][0] / rows[theirs][0]
    print(f"  {row(ours, original)}\n  {row(theirs, original)}\n"
          f"  {'':28} size ratio {ratio:.3f} ({'smaller' if ratio < 1 else 'larger'})")


print(f"corpus: {corpus:,} bytes; columns: bytes, share of the original,"
      " compression MB/s of processor time")
print("solid archive on one thread against tar | gzip:")
for ours, theirs in (("vzn-solid-1-T1", "tar-gzip-1"), ("vzn-solid-6-T1", "tar-gzip-9")):
    compare(ours, theirs, corpus)
    print(f"  {'':28} processor time ratio {rows[ours][1] / max(rows[theirs][1], 1e-3):.3f}")
print("solid archive against tar | compressor:")
compare("vzn-solid-6", "tar-gzip-9", corpus)
compare("vzn-solid-9", "tar-zstd-19", corpus)
compare("vzn-solid-9", "tar-xz-9", corpus)
print("non-solid archive against the files compressed one by one:")
compare("vzn-files-6", "files-gzip-9", corpus)
compare("vzn-files-9", "files-zstd-19", corpus)
compare("vzn-files-9", "files-xz-9", corpus)
for sound in sys.argv[2:]:
    original = rows[sound][0]
    print(f"{sound}.wav: {original:,} bytes; method 5 and the automatic choice at level 9 against flac -5:")
    compare(f"vzn-m5-{sound}", f"flac-5-{sound}", original)
    compare(f"vzn-auto9-{sound}", f"flac-5-{sound}", original)
    for level in (1, 8):
        ratio = rows[f"vzn-m5-{sound}"][0] / rows[f"flac-{level}-{sound}"][0]
        print(f"  {row(f'flac-{level}-{sound}', original)}\n  {'':28} method 5 to flac -{level}: {ratio:.3f}")
PY
