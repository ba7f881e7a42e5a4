#!/usr/bin/env bash
# Whole-process speed around the decoders, as two ratios (best of five
# rounds each, CPU time = user + sys of the process and its children):
#  - vzn extract of a tree of 5,700 files from /usr/share (non-solid and
#    solid, default level) against tar --zstd -xf of the same tree, each into
#    an empty folder: wall and CPU time (goal: vzn at most 1.0x);
#  - vzn test of an installer-like tar (bench/make_corpus.sh, default level)
#    against libdeflate-gunzip -t of the same tar at gzip -9: CPU time
#    (goal: at most 1.0x).
# Usage: bench/extract_vs_tar.sh [ROUNDS] (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
for tool in zstd gzip libdeflate-gunzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/lib/deps.sh installs it)" >&2; exit 2; }
done
cmake --preset native >/dev/null && cmake --build --preset native --target vzn >/dev/null
vzn=$PWD/build/native/src/cli/vzn
corpus=$PWD/bench/make_corpus.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir tree
find /usr/share/doc /usr/share/icons -type f 2>/dev/null | LC_ALL=C sort >all.txt || true
head -n 5700 all.txt >files.txt
tar -cf - -T files.txt 2>/dev/null | tar -xf - -C tree
"$vzn" create -C tree tree.vzn . >/dev/null
"$vzn" create --solid -C tree solid.vzn . >/dev/null
tar -C tree -cf - . | zstd -q -o tree.tar.zst
"$corpus" corpus >/dev/null
tar -cf corpus.tar -C corpus .
"$vzn" create corpus.vzn corpus.tar >/dev/null
gzip -9 -c corpus.tar >corpus.tar.gz
rm -rf tree corpus
sync

# "wall cpu" in seconds, of one run of the command.
timed() {
  local t
  t=$( { /usr/bin/env TIMEFORMAT='%R %U %S' bash -c 'time "$@" >/dev/null 2>&1' _ "$@"; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}
# The best wall and the best CPU time of ROUNDS runs, each into an empty folder.
best_extract() {
  for round in $(seq "$rounds"); do
    rm -rf out && mkdir out && timed "$@"
  done | sort -n -k1 | awk 'NR == 1 { wall = $1 } { cpu = (NR == 1 || $2 < cpu) ? $2 : cpu } END { print wall, cpu }'
}
best_check() {
  for round in $(seq "$rounds"); do timed "$@"; done | awk '{ cpu = (NR == 1 || $2 < cpu) ? $2 : cpu } END { print cpu }'
}
ratio() { python3 -c "print(f'{$1 / max($2, 0.001):.2f}')"; }

cat tree.vzn solid.vzn tree.tar.zst corpus.vzn corpus.tar.gz >/dev/null  # all from the page cache
read -r tar_wall tar_cpu < <(best_extract tar --zstd -xf tree.tar.zst -C out)
read -r plain_wall plain_cpu < <(best_extract "$vzn" extract -o out tree.vzn)
read -r solid_wall solid_cpu < <(best_extract "$vzn" extract -o out solid.vzn)
rm -rf out
gunzip_cpu=$(best_check libdeflate-gunzip -t corpus.tar.gz)
test_cpu=$(best_check "$vzn" test corpus.vzn)

echo "extract of 5,700 files: tar --zstd -xf ${tar_wall} s wall, ${tar_cpu} s CPU"
echo "  vzn non-solid: ${plain_wall} s wall, ${plain_cpu} s CPU:" \
  "$(ratio "$plain_wall" "$tar_wall")x wall, $(ratio "$plain_cpu" "$tar_cpu")x CPU (goal: at most 1.0x)"
echo "  vzn solid:     ${solid_wall} s wall, ${solid_cpu} s CPU:" \
  "$(ratio "$solid_wall" "$tar_wall")x wall, $(ratio "$solid_cpu" "$tar_cpu")x CPU (goal: at most 1.0x)"
echo "test of a $(($(stat -c %s corpus.tar) / 1000000)) MB installer-like tar: libdeflate-gunzip -t ${gunzip_cpu} s CPU," \
  "vzn test ${test_cpu} s CPU: $(ratio "$test_cpu" "$gunzip_cpu")x (goal: at most 1.0x)"
