#!/usr/bin/env bash
# Peak memory of `vzn create` on one large file of mixed compressible data
# (numbered text lines, one in ten base64 of random bytes, never repeating
# within the window), at the default level and at level 9: it stays bounded
# whatever the file's size. Not run by the test suite (it writes SIZE_MIB
# twice, and level 9 takes long). Usage: [LEVELS="6 9"] [SPARSE=N]
# bench/large_file_memory.sh [SIZE_MIB] [THREADS] (default 2048, one per processor).
# SPARSE=N writes one 8 MiB block in N and leaves the others as holes that
# read as zeros, so that a file above 4 GiB (SIZE_MIB 5120) needs a fraction
# of its size on disk and of the time to make; the peak still comes from the
# blocks written.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-2048}
threads_option=()
[ -n "${2:-}" ] && threads_option=(-T "$2")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian's time package)" >&2; exit 1; }
cmake --preset native >/dev/null && cmake --build --preset native --target vzn >/dev/null
vzn=$PWD/build/native/src/cli/vzn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

# 8 MiB blocks, each different, written one after another (or holes).
python3 - "$work/src/large.bin" "$size_mib" "${SPARSE:-1}" <<'PY'
import base64, os, random, sys
path, size, sparse = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3])
block = 8 << 20
rng = random.Random(1)
with open(path, "wb") as out:
    written = 0
    while written < size:
        if (written // block) % sparse != 0:
            written = min(size, written + block)
            out.truncate(written)
            out.seek(written)
            continue
        lines = []
        length = 0
        while length < block:
            if rng.random() < 0.9:
                line = b"record %d: value %d of %d\n" % (written + length, rng.randrange(10**6), rng.randrange(100))
            else:
                line = base64.b64encode(os.urandom(57)) + b"\n"
            lines.append(line)
            length += len(line)
        data = b"".join(lines)[: min(block, size - written)]
        out.write(data)
        written += len(data)
PY

for level in ${LEVELS:-6 9}; do
  rm -f "$work/large.vzn"
  report=$(/usr/bin/time -f "%M %U %S %e" "$vzn" create --level "$level" "${threads_option[@]}" "$work/large.vzn" \
           -C "$work/src" large.bin 2>&1 >/dev/null | tail -n 1)
  read -r peak_kib user sys wall <<<"$report"
  packed=$(stat -c %s "$work/large.vzn")
  method=$("$vzn" list --json "$work/large.vzn" | python3 -c \
           'import json, sys; print(json.load(sys.stdin)["entries"][0]["method"])')
  echo "level $level: ${size_mib} MiB -> $((packed >> 20)) MiB (method $method)," \
       "peak memory $((peak_kib >> 10)) MiB, CPU ${user}+${sys} s, wall ${wall} s"
done
