#!/usr/bin/env bash
# A silent POSIX installer with a 10 MiB stored payload and a setup that exits
# at once, against tar -xf of the same files plus that setup run and the
# removal of the folder (best of five rounds each).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null && cmake --build --preset native --target vzn vznsfx >/dev/null
vzn=$PWD/build/native/src/cli/vzn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/tmp"
head -c $((10 * 1024 * 1024)) /dev/urandom >"$work/files/data.bin"
printf '#!/bin/sh\nexit 0\n' >"$work/files/setup.sh"
chmod +x "$work/files/setup.sh"
(cd "$work/files" && "$vzn" sfx --stub posix --silent --setup setup.sh -o "$work/installer" data.bin setup.sh >/dev/null)
tar -cf "$work/files.tar" -C "$work/files" .

millis() { local start; start=$(date +%s%N); "$@" >/dev/null; echo $((($(date +%s%N) - start) / 1000000)); }
tar_run() { mkdir "$work/x" && tar -xf "$work/files.tar" -C "$work/x" && (cd "$work/x" && ./setup.sh) && rm -rf "$work/x"; }
best() { sort -n | head -n 1; }
installer_ms=$(for round in 1 2 3 4 5; do TMPDIR=$work/tmp millis "$work/installer"; done | best)
tar_ms=$(for round in 1 2 3 4 5; do millis tar_run; done | best)
echo "10 MiB installer: ${installer_ms} ms, tar -xf + setup + removal: ${tar_ms} ms," \
  "ratio $(python3 -c "print(f'{$installer_ms / max($tar_ms, 1):.2f}')") (goal: at most 1.5)"
