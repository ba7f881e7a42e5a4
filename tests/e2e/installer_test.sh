#!/usr/bin/env bash
# Installers built by vzn sfx with the POSIX stub, run silently: extraction
# into a fresh folder under $TMPDIR, the setup program started there with its
# parameters and awaited (also when it relaunches itself), the folder removed
# afterwards, names that someone else took in $TMPDIR left alone (and /tmp
# when $TMPDIR is missing), the setup's exit status passed on when asked,
# interrupts passed on to a running setup, which is awaited, and the exit
# codes of a temporary folder without room (6), a damaged archive (4), a
# setup program that cannot start (8), a signed installer whose stub was
# changed, whose block was taken away or whose data volume was changed (8)
# and an interrupt during extraction (9). VZN_TEST_MASTER_KEY: the master private key
# that certifies the test's signer (without it the signed case is left out).
# Usage: installer_test.sh VZN VZNSFX [--skip-oversized-stub]
# (with the flag, a stub too large for an installer skips the test: exit 77).
source "$(dirname "$0")/archive_checks.sh"
stub=$2
export TMPDIR=$dir/tmp  # the installers' temporary folder, empty between runs
mkdir "$TMPDIR"

mkdir payload
# Records how the installer started it: its folder, what lies there, its
# arguments. A relaunched copy (see relaunch.sh) says so.
cat >payload/setup.sh <<'EOF'
#!/bin/sh
out=$1
shift
{
  echo "cwd=$PWD"
  echo "files=$(ls | tr '\n' ' ')"
  [ -n "${VZN_RELAUNCHED:-}" ] && echo relaunched
  for a in "$@"; do echo "arg=$a"; done
} >"$out"
EOF
# Starts a copy of itself under the same path in the background and ends at
# once; the copy records only after a while, so that the record exists when
# the installer ends only if the installer awaited the copy.
cat >payload/relaunch.sh <<'EOF'
#!/bin/sh
if [ -z "${VZN_RELAUNCHED:-}" ]; then
  VZN_RELAUNCHED=1 "$0" "$@" </dev/null >/dev/null 2>&1 &
  exit 0
fi
sleep 2
# Not exec: the copy must stay the watched program until its record is written.
sh "$(dirname "$0")/setup.sh" "$@"
EOF
# Ends with the exit status given as its first parameter.
printf '#!/bin/sh\nexit "$1"\n' >payload/exit.sh
# Records its start, then runs until a signal comes (ten seconds at most); it
# answers that after a second, so that an installer that did not wait for it
# ends first.
cat >payload/trap.sh <<'EOF'
#!/bin/sh
out=$1
for signal in INT TERM HUP; do
  trap "kill \$sleeper; echo got $signal >>'$out'; sleep 1; echo ended >>'$out'; exit 7" $signal
done
sleep 10 &
sleeper=$!
echo "started in $PWD" >"$out"
wait $sleeper
echo "no signal came" >>"$out"
EOF
printf '#!/nonexistent/interpreter\n' >payload/unstartable.sh
head -c 100000 /dev/urandom >payload/data.bin
chmod 644 payload/*  # the installer must make the program executable itself

if [ "${3:-}" = --skip-oversized-stub ] &&
  ! (cd payload && "$vzn" sfx --stub "$stub" --setup setup.sh -o ../probe.run .) 2>"$dir/probe.txt" &&
  grep -q "must begin within the first" "$dir/probe.txt"; then
  echo "skipped: $(cat "$dir/probe.txt")"
  exit 77
fi

build() {  # build NAME SETUP [MORE OPTIONS]: a silent installer of payload/
  local name=$1 setup=$2
  shift 2
  (cd payload && "$vzn" sfx --stub "$stub" --silent --setup "$setup" "$@" -o "../$name" .) ||
    fail "vzn sfx $name"
}

# run_installer NAME: runs it with nothing attached; $status, output in out.txt.
run_installer() {
  rm -f "$dir"/record*.txt
  "./$1" >"$dir/out.txt" 2>&1
  status=$?
}

expect_quiet_and_clean() {  # expect_quiet_and_clean DESCRIPTION
  expect "$1: a silent run prints nothing" "" "$(cat "$dir/out.txt")"
  expect "$1: the temporary folder is left empty" "" "$(ls -A "$TMPDIR")"
}

# --- a run: extract, start the setup program with its parameters, await it, clean up
build ok.run "setup.sh|$dir/record.txt \"two words\" plain"
expect "the installer is executable" "-rwxr-xr-x" "$(stat -c %A ok.run)"
run_installer ok.run
expect "a run: exit status" 0 "$status"
expect_quiet_and_clean "a run"
[ -f "$dir/record.txt" ] || fail "a run: the setup program ran"
cwd=$(sed -n 's/^cwd=//p' "$dir/record.txt" 2>/dev/null)
case "$cwd" in
  "$TMPDIR"/?*) ;;
  *) fail "a run: the setup program runs in a new folder under \$TMPDIR, not in '$cwd'" ;;
esac
expect "a run: the setup program finds the files beside it" \
  "files=data.bin exit.sh relaunch.sh setup.sh trap.sh unstartable.sh " "$(grep '^files=' "$dir/record.txt")"
expect "a run: the parameters split as a shell splits them" "arg=two words|arg=plain" \
  "$(grep '^arg=' "$dir/record.txt" | paste -sd '|')"

# --- names that could be foreseen from the clock are taken by someone else: a
# link at each language-file name and a file at each folder name for the next
# half minute, as C's rand seeded with the second would give them. The run
# neither writes through a link nor fails, and leaves all of them alone.
python3 - "$TMPDIR" "$dir/victim" <<'PY'
import ctypes, os, sys, time
libc = ctypes.CDLL(None)
now = int(time.time())
for second in range(now - 2, now + 30):
    libc.srand(ctypes.c_uint(second))
    number = str(libc.rand())[:8]
    for name, make in ((number + ".~cx", lambda p: os.symlink(sys.argv[2], p)),
                       (number, lambda p: open(p, "w").close())):
        path = os.path.join(sys.argv[1], name)
        if not os.path.lexists(path):
            make(path)
PY
planted=$(ls -A "$TMPDIR")
run_installer ok.run
expect "foreseeable names taken: exit status" 0 "$status"
[ -f "$dir/record.txt" ] || fail "foreseeable names taken: the setup program ran"
[ ! -e "$dir/victim" ] || fail "foreseeable names taken: nothing is written through a planted link"
expect "foreseeable names taken: only the planted names remain" "$planted" "$(ls -A "$TMPDIR")"
find "$TMPDIR" -mindepth 1 -delete

# --- a setup program that relaunches itself and ends at once is still awaited
build relaunch.run "relaunch.sh|$dir/record.txt again"
run_installer relaunch.run
expect "a relaunching setup: exit status" 0 "$status"
expect "a relaunching setup: the installer awaits the copy" "relaunched|arg=again" \
  "$(grep -E '^(relaunched|arg=)' "$dir/record.txt" 2>/dev/null | paste -sd '|')"
expect_quiet_and_clean "a relaunching setup"

# --- a temporary folder without room: nothing is written or started (exit 6)
mkdir "$dir/small"
if mount -t tmpfs -o size=1m tmpfs "$dir/small" 2>/dev/null; then
  mkdir -p roomy && cp payload/setup.sh roomy/ && head -c 3000000 /dev/zero >roomy/zeros.bin
  (cd roomy && "$vzn" sfx --stub "$stub" --silent --setup "setup.sh|$dir/record.txt" -o ../roomy.run .) ||
    fail "vzn sfx roomy.run"
  TMPDIR=$dir/small run_installer roomy.run
  expect "no room in the temporary folder: exit status" 6 "$status"
  [ ! -e "$dir/record.txt" ] || fail "no room: the setup program is not started"
  expect "no room: the temporary folder is left empty" "" "$(ls -A "$dir/small")"
  umount "$dir/small"
else
  echo "left out: no tmpfs can be mounted here (the disk-full exit status)"
fi

# --- a damaged archive: nothing is started, nothing stays
build damaged.run "setup.sh|$dir/record.txt"
python3 - damaged.run payload/data.bin <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(open(sys.argv[2], "rb").read()[:64]) + 5000
data[at] ^= 0x55
open(sys.argv[1], "wb").write(data)
PY
run_installer damaged.run
expect "a damaged archive: exit status" 4 "$status"
[ ! -e "$dir/record.txt" ] || fail "a damaged archive: the setup program is not started"
expect_quiet_and_clean "a damaged archive"

# --- a setup program that cannot start
build unstartable.run unstartable.sh
run_installer unstartable.run
expect "an unstartable setup program: exit status" 8 "$status"
expect_quiet_and_clean "an unstartable setup program"

# --- a signed installer runs; one changed byte of its stub makes it refuse
if [ -n "${VZN_TEST_MASTER_KEY:-}" ]; then
  "$vzn" keygen -o "$dir/signer.key" >/dev/null &&
    "$vzn" cert --master "$VZN_TEST_MASTER_KEY" --signer "$dir/signer.key" --name "Test Signer" \
      -o "$dir/signer.cert" >/dev/null || fail "a signer key and certificate"
  build signed.run "setup.sh|$dir/record.txt" --sign "$dir/signer.key" --cert "$dir/signer.cert"
  run_installer signed.run
  expect "a signed installer: exit status" 0 "$status"
  [ -f "$dir/record.txt" ] || fail "a signed installer: the setup program ran"
  expect_quiet_and_clean "a signed installer"
  # A letter of a built-in text of the stub: a changed byte whose place does
  # not move with the stub's layout, and that leaves the stub able to start.
  at=$(grep -obUa -m1 "Insufficient memory" signed.run | cut -d: -f1)
  [ -n "$at" ] || fail "a signed installer: the stub's text is found"
  printf 'Q' | dd of=signed.run bs=1 seek="$at" conv=notrunc 2>/dev/null
  run_installer signed.run
  expect "a signed installer with a changed stub: exit status" 8 "$status"
  [ ! -e "$dir/record.txt" ] || fail "a signed installer with a changed stub: nothing is started"
  expect_quiet_and_clean "a signed installer with a changed stub"
  # An end block in place of the authenticity block leaves the header's
  # signed flag: the installer refuses instead of running unsigned.
  build stripped.run "setup.sh|$dir/record.txt" --sign "$dir/signer.key" --cert "$dir/signer.cert"
  size=$(stat -c %s stripped.run)
  { head -c $((size - 520 - 7)) stripped.run; tail -c 7 stripped.run; } >stripped.tmp
  cat stripped.tmp >stripped.run
  run_installer stripped.run
  expect "a signed installer without its block: exit status" 8 "$status"
  [ ! -e "$dir/record.txt" ] || fail "a signed installer without its block: nothing is started"
  expect_quiet_and_clean "a signed installer without its block"
  # Split into volumes, every volume is signed: the set runs, and a setup
  # program changed in whichever volume holds it makes the installer refuse.
  build split.run "setup.sh|$dir/record.txt" -m store --volume-size 40K --sign "$dir/signer.key" \
    --cert "$dir/signer.cert"
  [ -e split.002 ] || fail "a signed installer in volumes: at least three volumes"
  run_installer split.run
  expect "a signed installer in volumes: exit status" 0 "$status"
  [ -f "$dir/record.txt" ] || fail "a signed installer in volumes: the setup program ran"
  holder=$(grep -laF 'echo "cwd=$PWD"' split.run split.0*)
  [ -n "$holder" ] && [ "$holder" != split.run ] || fail "a signed installer in volumes: the setup is in a data volume"
  at=$(grep -obUaF 'echo "cwd=$PWD"' "$holder" | cut -d: -f1)
  printf 'X' | dd of="$holder" bs=1 seek="$at" conv=notrunc 2>/dev/null
  run_installer split.run
  expect "a signed installer in volumes with a changed setup: exit status" 8 "$status"
  [ ! -e "$dir/record.txt" ] || fail "a signed installer in volumes with a changed setup: nothing is started"
  expect_quiet_and_clean "a signed installer in volumes with a changed setup"
fi

# --- the setup's own exit status, when the installer is built to pass it on
for exit_case in "3 plain 0" "3 --pass-exit-code 3" "0 --pass-exit-code 0" "200 --pass-exit-code 200"; do
  read -r code option expected <<<"$exit_case"
  build exit.run "exit.sh|$code" $([ "$option" = plain ] || echo "$option")
  run_installer exit.run
  expect "a setup ending with $code, $option: exit status" "$expected" "$status"
  expect_quiet_and_clean "a setup ending with $code, $option"
done

# --- a TMPDIR that is not there: the system's temporary folder serves
(TMPDIR=$dir/missing run_installer ok.run)
cwd=$(sed -n 's/^cwd=//p' "$dir/record.txt" 2>/dev/null)
case "$cwd" in
  /tmp/?*) [ ! -e "$cwd" ] || fail "a missing TMPDIR: the folder under /tmp is removed" ;;
  *) fail "a missing TMPDIR: the setup program runs under /tmp, not in '$cwd'" ;;
esac

# --- a signal to the installer while the setup runs reaches the setup, which
# is awaited; then the folder goes and the run ends as stopped
build trap.run "trap.sh|$dir/record.txt"
for signal in INT TERM HUP; do
  rm -f "$dir/record.txt"
  set -m  # a job of its own: the signal reaches the installer alone
  ./trap.run >"$dir/out.txt" 2>&1 &
  pid=$!
  set +m
  for _ in $(seq 500); do
    grep -q started "$dir/record.txt" 2>/dev/null && break
    sleep 0.01
  done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  expect "SIG$signal while the setup runs: exit status" 9 "$status"
  expect "SIG$signal while the setup runs: passed on, and awaited" "got $signal|ended" \
    "$(grep -v started "$dir/record.txt" 2>/dev/null | paste -sd '|')"
  expect_quiet_and_clean "SIG$signal while the setup runs"
done

# --- an interrupt during a long extraction stops it and cleans up as Cancel does
mkdir big
head -c 400M /dev/zero >big/large.bin
cp payload/setup.sh big/
(cd big && "$vzn" sfx --stub "$stub" -m 0 --silent --setup "setup.sh|$dir/record.txt" -o ../big.run .) ||
  fail "vzn sfx big.run"
rm -rf big
rm -f "$dir/record.txt"
set -m  # a job of its own, which receives SIGINT as a foreground program would
./big.run >"$dir/out.txt" 2>&1 &
pid=$!
set +m
for _ in $(seq 1000); do  # until the extraction folder appears (not the language file of the start)
  [ -n "$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -type d)" ] && break
  sleep 0.01
done
kill -INT "$pid"
wait "$pid"
status=$?
expect "an interrupt: exit status" 9 "$status"
[ ! -e "$dir/record.txt" ] || fail "an interrupt: it came after the extraction"
expect_quiet_and_clean "an interrupt"

finish "installer"
