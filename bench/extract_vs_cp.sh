#!/usr/bin/env bash
# Extraction of a stored archive against cp of the same bytes, and the peak
# memory of the extraction (best of three rounds each). Usage: bench/extract_vs_cp.sh [SIZE_MIB] (default 1024).
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-1024}
cmake --preset native >/dev/null && cmake --build --preset native --target vzn >/dev/null
vzn=$PWD/build/native/src/cli/vzn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/src/data.bin"
(cd "$work" && "$vzn" create stored.vzn src >/dev/null)
sync

millis() { local start; start=$(date +%s%N); "$@" >/dev/null; echo $((($(date +%s%N) - start) / 1000000)); }
cat "$work/stored.vzn" "$work/src/data.bin" >/dev/null  # both read from the page cache
best() { sort -n | head -n 1; }
cp_ms=$(for round in 1 2 3; do
  millis cp "$work/src/data.bin" "$work/copy.bin"; rm -f "$work/copy.bin"; done | best)
extract_ms=$(for round in 1 2 3; do
  millis "$vzn" extract -o "$work/out" "$work/stored.vzn"; rm -rf "$work/out"; done | best)
peak_kib="? (install Debian's time package)"
[ -x /usr/bin/time ] && peak_kib=$(/usr/bin/time -f %M "$vzn" extract -o "$work/out" "$work/stored.vzn" 2>&1 >/dev/null | tail -n 1)
echo "stored archive of ${size_mib} MiB: cp ${cp_ms} ms, vzn extract ${extract_ms} ms," \
  "throughput ratio $(python3 -c "print(f'{$cp_ms / max($extract_ms, 1):.2f}')"), peak memory ${peak_kib} KiB"
