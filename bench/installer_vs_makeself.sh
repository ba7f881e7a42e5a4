#!/usr/bin/env bash
# vzn sfx with its defaults (solid, default level, every core) against the
# shell-script installer builder makeself with zstd and with xz (its defaults:
# level 9, the compressor's own threads), on the installer-like corpus of
# bench/make_corpus.sh with a setup script that exits at once. For each:
#  - the installer's size;
#  - build time, wall and CPU (user + sys of the process and its children);
#  - install time, wall and CPU: the installer run silently, extracting into
#    a fresh folder under an empty TMPDIR, running the setup and removing the
#    folder, as both do by default (makeself also checks its MD5 and CRC
#    first, its default).
# Best of ROUNDS runs each (default 3). Needs makeself, zstd and xz (Debian
# packages makeself, zstd, xz-utils).
# Usage: bench/installer_vs_makeself.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
for tool in makeself zstd xz; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install makeself zstd xz-utils)" >&2; exit 2; }
done
cmake --preset native >/dev/null && cmake --build --preset native --target vzn vznsfx >/dev/null
vzn=$PWD/build/native/src/cli/vzn
corpus=$PWD/bench/make_corpus.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$corpus" payload >/dev/null
printf '#!/bin/sh\nexit 0\n' >payload/setup.sh
chmod +x payload/setup.sh
mkdir tmp
sync

# "wall cpu" in seconds, of one run of the command.
timed() {
  local t
  t=$( { /usr/bin/env TIMEFORMAT='%R %U %S' bash -c 'time "$@" >/dev/null 2>&1' _ "$@"; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}
# The best wall and the best CPU time of the rounds of one command.
best() {
  for round in $(seq "$rounds"); do "$@"; done |
    awk '{ wall = (NR == 1 || $1 < wall) ? $1 : wall; cpu = (NR == 1 || $2 < cpu) ? $2 : cpu } END { print wall, cpu }'
}
build_ours() { rm -f ours.run && timed "$vzn" sfx --stub posix --silent --setup setup.sh -o ours.run -C payload .; }
build_theirs() { # COMPRESSOR
  rm -f "$1.run" && timed makeself --"$1" --quiet --nox11 --tar-quietly payload "$1.run" installer ./setup.sh
}
# Nothing may be left behind in TMPDIR, or the installer did not finish.
install() { # INSTALLER [OPTIONS]
  local result
  result=$(TMPDIR=$work/tmp timed "$@")
  [ -z "$(ls -A tmp)" ] || { echo "$1 left files in its TMPDIR" >&2; exit 1; }
  echo "$result"
}

payload_mb=$(du -sm --apparent-size payload | cut -f1)
echo "installer of a ${payload_mb} MB installer-like corpus ($(find payload -type f | wc -l) files), best of $rounds:"
printf '%-16s %10s %18s %18s %18s\n' "" "size (MB)" "build wall/CPU s" "install wall/CPU s" "install CPU ratio"
read -r ours_build_wall ours_build_cpu < <(best build_ours)
read -r ours_wall ours_cpu < <(best install ./ours.run)
row() { # NAME FILE BUILD_WALL BUILD_CPU WALL CPU
  printf '%-16s %10.1f %8s /%8s %8s /%8s %17sx\n' "$1" "$(($(stat -c %s "$2") / 1000))e-3" "$3" "$4" "$5" "$6" \
    "$(python3 -c "print(f'{$6 / max($ours_cpu, 0.001):.2f}')")"
}
row "vzn sfx" ours.run "$ours_build_wall" "$ours_build_cpu" "$ours_wall" "$ours_cpu"
for compressor in zstd xz; do
  read -r build_wall build_cpu < <(best build_theirs "$compressor")
  read -r wall cpu < <(best install "./$compressor.run" --quiet --nox11)
  row "makeself $compressor" "$compressor.run" "$build_wall" "$build_cpu" "$wall" "$cpu"
done
echo "(install CPU ratio: theirs / ours; above 1.0 means ours installs with less CPU)"
