#!/usr/bin/env bash
# Listing an archive of many small entries. Usage: bench/list_many.sh [COUNT] (default 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
cmake --preset native >/dev/null && cmake --build --preset native --target vzn >/dev/null
vzn=$PWD/build/native/src/cli/vzn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
python3 - "$work/src" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    d = os.path.join(folder, f"d{i // 1000:03d}")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f"f{i:06d}.txt"), "w") as f:
        f.write(str(i))
PY
(cd "$work" && "$vzn" create many.vzn src >/dev/null)
start=$(date +%s%N)
"$vzn" list "$work/many.vzn" >/dev/null
echo "listing $count entries: $((($(date +%s%N) - start) / 1000000)) ms"
