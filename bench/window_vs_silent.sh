#!/usr/bin/env bash
# What the installer's window costs: the x86_64 installer under Wine extracts
# the same payload once silently and once with its window, whose progress bar
# repaints at every report. Each cost is the run's time with the payload less
# its time with a tiny payload (Wine's start, the setup and the cleanup are
# the same in both); for the window, the run is timed from the Install click.
# Prints both costs and their ratio, window/silent (the goal: at most 1.1).
# Usage: bench/window_vs_silent.sh [MEGABYTES] (after scripts/test has built
# the native and mingw-x64 presets)
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-60}
repo=$PWD
vzn=$repo/build/native/src/cli/vzn
stub=$repo/build/mingw-x64/src/stub/vznsfx.exe
setup_probe=$repo/build/mingw-x64/tests/e2e/setup_probe.exe
window_probe=$repo/build/mingw-x64/tests/e2e/window_probe.exe
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
display=85
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill $xvfb; rm -rf "$work"' EXIT
export DISPLAY=":$display" WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$work"
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w

# A payload like an installer's: a large compressible file, noise, many small files.
mkdir big tiny
cp "$setup_probe" big/setup_probe.exe
cp "$setup_probe" tiny/setup_probe.exe
seq 1 $((megabytes * 70000)) | head -c $((megabytes * 600000)) >big/log.txt
head -c $((megabytes * 400000)) /dev/urandom >big/noise.bin
for i in $(seq 500); do printf 'small file %s\n' "$i" >"big/small-$i.txt"; done
record="Z:${work//\//\\}\\record.txt"
for payload in big tiny; do
  (cd "$payload" && "$vzn" sfx --stub "$stub" --silent --setup "setup_probe.exe|$record" -o "../$payload-silent.exe" . &&
    "$vzn" sfx --stub "$stub" --setup "setup_probe.exe|$record" -o "../$payload-window.exe" .) >/dev/null
done

now() { date +%s.%N; }
calc() { python3 -c "print($1)"; }
silent_run() {  # seconds from start to end
  local start
  start=$(now)
  "$wine" "./$1-silent.exe" >/dev/null 2>&1
  calc "$(now) - $start"
}
window_run() {  # seconds from the Install click to the end
  local title="VZN Installer - $1-window.exe" point start
  "$wine" "./$1-window.exe" >/dev/null 2>&1 &
  local run=$!
  "$wine" "$window_probe" wait "$title" 30 >/dev/null 2>&1
  sleep 0.5
  point=$("$wine" "$window_probe" centre "$title" 1 2>/dev/null | tr -d '\r')
  start=$(now)
  xdotool mousemove $point click 1
  wait $run
  calc "$(now) - $start"
}
median() { sort -n | sed -n 2p; }  # of three
measure() {  # measure KIND PAYLOAD: the median of three runs
  for _ in 1 2 3; do "$1_run" "$2"; /usr/lib/wine/wineserver -w; done | median
}
silent=$(calc "$(measure silent big) - $(measure silent tiny)")
window=$(calc "$(measure window big) - $(measure window tiny)")
printf 'payload: %s MB; extraction under Wine: silent %.2f s, with the window %.2f s; window/silent %.2f\n' \
  "$megabytes" "$silent" "$window" "$(calc "$window / $silent")"
