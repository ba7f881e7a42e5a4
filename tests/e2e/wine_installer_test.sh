#!/usr/bin/env bash
# The x86_64 Windows installer under Wine, run silently: extraction into a
# fresh folder under the Windows temporary folder, the setup program started
# there with its parameters and awaited (also when it relaunches itself), the
# folder removed afterwards, the probe's exit status passed on when the
# installer is built to, the exit codes of a damaged archive (4) and a setup
# program that cannot start (8), and an installer with its own icon and
# version text. The setup program is the project's
# setup_probe.exe, which records how it was started.
# Usage: wine_installer_test.sh VZN VZNSFX_X64_EXE SETUP_PROBE_EXE PREFIX
# (PREFIX: a Wine prefix made afresh for this test). VZN_TEST_MASTER_KEY: the
# master private key that certifies a test signer (the signed case needs it).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/expectations.sh"
exec </dev/null
vzn=$1
stub=$2
probe=$3
export WINEPREFIX=$4 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=${VZN_WINE:-/usr/lib/wine/wine64}  # VZN_WINE: /usr/lib/wine/wine for the i686 installer
pe_resources=$(cd "$(dirname "$0")" && pwd)/pe_resources.py
dir=$(mktemp -d)
trap '/usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir" || exit 1

rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w

record_windows="Z:${dir//\//\\}\\record.txt"  # Wine's drive Z: is the root folder
mkdir payload
cp "$probe" payload/setup_probe.exe
head -c 100000 /dev/urandom >payload/data.bin
printf 'not a program' >payload/broken.exe

build() {  # build NAME SETUP: a silent installer of payload/
  (cd payload && "$vzn" sfx --stub "$stub" --silent --setup "$2" -o "../$1" .) || fail "vzn sfx $1"
}

run_installer() {  # run_installer NAME: its exit status in $status
  rm -f record.txt
  "$wine" "./$1" >out.txt 2>&1
  status=$?
  /usr/lib/wine/wineserver -w
}

# The temporary folder's entries; the installer must leave them as it found them.
temp_entries() { [ -n "${temp:-}" ] && ls -A "$temp"; }

# --- a run: extract, start the probe with its parameters, await it, clean up
build ok.exe "setup_probe.exe|$record_windows \"two words\" plain"
run_installer ok.exe
expect "a run: exit status" 0 "$status"
cwd=$(sed -n 's/^cwd=//p' record.txt 2>/dev/null | tr -d '\r')
case "$cwd" in
  [Cc]:\\*\\Temp) ;;
  *) fail "a run: the probe runs in the extraction folder, not in '$cwd'" ;;
esac
expect "a run: the parameters" "arg=two words|arg=plain" "$(grep '^arg=' record.txt 2>/dev/null | tr -d '\r' | paste -sd '|')"
# C:\...\Temp\<number>\Temp: the numbered folder's parent is the temporary folder.
extraction=$WINEPREFIX/drive_c/$(printf '%s' "${cwd#?:\\}" | tr '\\' '/')
temp=$(dirname "$(dirname "$extraction")")
[ -d "$temp" ] || fail "a run: the temporary folder '$temp' exists"
[ ! -e "$extraction" ] && [ ! -e "$(dirname "$extraction")" ] || fail "a run: the extraction folder is removed"
before=$(temp_entries)

# --- a probe that relaunches itself and ends at once is still awaited
build relaunch.exe "setup_probe.exe|--relaunch $record_windows again"
run_installer relaunch.exe
expect "a relaunching setup: exit status" 0 "$status"
expect "a relaunching setup: the installer awaits the copy" "relaunched|arg=again" \
  "$(grep -E '^(relaunched|arg=)' record.txt 2>/dev/null | tr -d '\r' | paste -sd '|')"
expect "a relaunching setup: nothing stays" "$before" "$(temp_entries)"

# --- the probe's own exit status, when the installer is built to pass it on
for exit_case in "3 plain 0" "3 --pass-exit-code 3" "0 --pass-exit-code 0"; do
  read -r code option expected <<<"$exit_case"
  (cd payload && "$vzn" sfx --stub "$stub" --silent --setup "setup_probe.exe|--exit $code $record_windows" \
    $([ "$option" = plain ] || echo "$option") -o ../exit.exe .) || fail "vzn sfx exit.exe $option"
  run_installer exit.exe
  expect "a probe ending with $code, $option: exit status" "$expected" "$status"
  [ -e record.txt ] || fail "a probe ending with $code, $option: the probe ran"
  expect "a probe ending with $code, $option: nothing stays" "$before" "$(temp_entries)"
done

# --- a damaged archive: nothing is started, nothing stays
build damaged.exe "setup_probe.exe|$record_windows"
python3 - damaged.exe payload/data.bin <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(open(sys.argv[2], "rb").read()[:64]) + 5000
data[at] ^= 0x55
open(sys.argv[1], "wb").write(data)
PY
run_installer damaged.exe
expect "a damaged archive: exit status" 4 "$status"
[ ! -e record.txt ] || fail "a damaged archive: the probe is not started"
expect "a damaged archive: nothing stays" "$before" "$(temp_entries)"

# --- a setup program that cannot start
build broken.exe broken.exe
run_installer broken.exe
expect "an unstartable setup program: exit status" 8 "$status"
expect "an unstartable setup program: nothing stays" "$before" "$(temp_entries)"

# --- its own icon and version text: the rewritten stub still runs
python3 "$pe_resources" ico own.ico
(cd payload && "$vzn" sfx --stub "$stub" --silent --setup "setup_probe.exe|$record_windows" --icon ../own.ico \
  --product "Probe Setup" --product-version 3.1.4 --company Acme -o ../icon.exe .) || fail "vzn sfx icon.exe"
python3 "$pe_resources" check icon.exe own.ico >icon.json || fail "an own icon: the installer's resources read"
python3 -c 'import json, sys; d = json.load(open("icon.json"))
sys.exit(0 if d["iconMatches"] and d["strings"]["ProductName"] == "Probe Setup" and d["numbers"] == [3, 1, 4, 0] else 1)' ||
  fail "an own icon: group 101 holds the icon's images and the version text is the one given"
run_installer icon.exe
expect "an own icon: exit status" 0 "$status"
[ -e record.txt ] || fail "an own icon: the probe ran"
expect "an own icon: nothing stays" "$before" "$(temp_entries)"

# --- a signed installer runs; one changed byte of its stub makes it refuse
if [ -n "${VZN_TEST_MASTER_KEY:-}" ]; then
  "$vzn" keygen -o signer.key >/dev/null &&
    "$vzn" cert --master "$VZN_TEST_MASTER_KEY" --signer signer.key --name "Test Signer" -o signer.cert >/dev/null ||
    fail "a signer key and certificate"
  (cd payload && "$vzn" sfx --stub "$stub" --silent --setup "setup_probe.exe|$record_windows" \
    --sign ../signer.key --cert ../signer.cert -o ../signed.exe .) || fail "vzn sfx signed.exe"
  run_installer signed.exe
  expect "a signed installer: exit status" 0 "$status"
  [ -e record.txt ] || fail "a signed installer: the probe ran"
  printf 'Q' | dd of=signed.exe bs=1 seek=4000 conv=notrunc 2>/dev/null  # inside the stub
  run_installer signed.exe
  expect "a signed installer with a changed stub: exit status" 8 "$status"
  [ ! -e record.txt ] || fail "a signed installer with a changed stub: nothing is started"
  expect "a signed installer: nothing stays" "$before" "$(temp_entries)"
  (cd payload && "$vzn" sfx --stub "$stub" --silent --setup "setup_probe.exe|$record_windows" --icon ../own.ico \
    --sign ../signer.key --cert ../signer.cert -o ../signed-icon.exe .) || fail "vzn sfx signed-icon.exe"
  run_installer signed-icon.exe
  expect "a signed installer with its own icon: exit status" 0 "$status"
  [ -e record.txt ] || fail "a signed installer with its own icon: the probe ran"
fi

[ $fails -eq 0 ] && echo "all Wine installer checks passed"
exit $fails
