#!/usr/bin/env bash
# The x86_64 Windows installer's own window under Wine on a virtual X
# display, used as a person would: windows are found by their titles, buttons
# clicked with the mouse, passwords and folders typed. window_probe.exe reads
# what the windows show (texts, shown and enabled controls, icons, places);
# setup_probe.exe is the setup program and records how it was started and
# what it found in its folder. One screenshot per scenario goes to SHOTS.
# Usage: wine_window_test.sh VZN VZNSFX_X64_EXE SETUP_PROBE_EXE WINDOW_PROBE_EXE
#          PLANTED_DLL PREFIX SHOTS
# VZN_TEST_MASTER_KEY: the master private key that certifies a test signer.
set -u -o pipefail
source "$(dirname "${BASH_SOURCE[0]}")/expectations.sh"
exec </dev/null
vzn=$1
stub=$2
setup_probe=$3
window_probe=$4
planted=$5
export WINEPREFIX=$6 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shots=$7
wine=/usr/lib/wine/wine64
dir=$(mktemp -d)
mkdir -p "$shots"
cd "$dir" || exit 1
contains() {  # contains DESCRIPTION NEEDLE TEXT
  case "$3" in *"$2"*) ;; *) fail "$1: '$2' not in '$3'" ;; esac
}

# --- a display of our own, and Wine drawing its own window frames (there is
# no window manager to draw them)
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w

probe() { "$wine" "$window_probe" "$@" 2>/dev/null | tr -d '\r'; }
shot() { import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }
control() {  # control TITLE ID: the probe's line for that control
  probe describe "$1" | grep -E "^control id=$2 "
}
text_of() { control "$1" "$2" | sed 's/.* text=//'; }
click() {  # click TITLE ID: a mouse click on the centre of that control
  local point
  point=$(probe centre "$1" "$2") || { fail "no control $2 in '$1' to click"; return 1; }
  xdotool mousemove $point click 1
  sleep 0.3
}
answer() {  # answer TITLE ID: clicks that button and waits until the window has closed
  local old
  old=$(probe handle "$1") || { fail "no window '$1' to answer"; return 1; }
  click "$1" "$2" || return 1
  probe wait-other "$1" "$old" 10 || fail "the window '$1' stays after its button $2"
}
wait_for() {  # wait_for TITLE [SECONDS]
  probe wait "$1" "${2:-15}" || { fail "the window '$1' did not open"; return 1; }
  sleep 0.3  # drawn
}
type_into() {  # type_into TITLE ID TEXT: clicks into the field, replaces its text
  click "$1" "$2" || return 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$3"
}

record_windows="Z:${dir//\//\\}\\record.txt"  # Wine's drive Z: is the root folder
start() {  # start INSTALLER: runs it in the background; its title in $title
  rm -f record.txt "status.$1"
  ("$wine" "./$1" >/dev/null 2>&1; echo $? >"status.$1") &
  title="VZN Installer - $1"
}
finish() {  # finish INSTALLER [SECONDS]: waits for its end; status in $status
  local waited=0
  while [ ! -e "status.$1" ] && [ $waited -lt "${2:-60}" ]; do sleep 1; waited=$((waited + 1)); done
  status=$(cat "status.$1" 2>/dev/null || echo "still running")
  [ "$status" = "still running" ] && /usr/lib/wine/wineserver -k 2>/dev/null
  /usr/lib/wine/wineserver -w
}

mkdir payload
cp "$setup_probe" payload/setup_probe.exe
printf 'alpha\n' >payload/a.txt
printf 'beta\n' >payload/b.txt
build() {  # build NAME [vzn sfx options...]: an installer of payload/
  local name=$1
  shift
  (cd payload && "$vzn" sfx --stub "$stub" --setup "setup_probe.exe|$record_windows" "$@" -o "../$name" .) >/dev/null ||
    fail "vzn sfx $name"
}

# --- the window: centred, title, welcome text, icon, Install / Cancel / About
build window.exe --welcome "Welcome to the window test." --info "Made by the window test."
start window.exe
if wait_for "$title"; then
  shot window
  described=$(probe describe "$title")
  read -r left top right bottom < <(sed -n 's/^window rect=\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\) .*/\1 \2 \3 \4/p' <<<"$described")
  expect "the window is centred across" $(((1024 - (right - left)) / 2)) "$left"
  expect "the window is centred down" $(((768 - (bottom - top)) / 2)) "$top"
  expect "the welcome text" "Welcome to the window test." "$(text_of "$title" 1001)"
  expect "the buttons" "&Install|Cancel|&About" "$(text_of "$title" 1)|$(text_of "$title" 2)|$(text_of "$title" 1010)"
  contains "the icon shows" "icon=1" "$(control "$title" 1004)"
  contains "the progress bar is hidden" "shown=0" "$(control "$title" 1050)"
  contains "the spare text is hidden" "shown=0" "$(control "$title" 1003)"
  click "$title" 1010
  if wait_for Information; then
    shot info
    info=$(probe describe Information)
    contains "About shows the installer's info text" "Made by the window test.||VZN installer" "$info"
    answer Information 1
  fi
  click "$title" 2
fi
finish window.exe
expect "Cancel before Install: exit status" 0 "$status"
[ ! -e record.txt ] || fail "Cancel before Install: nothing runs"

build plain.exe
start plain.exe
if wait_for "$title"; then
  click "$title" 1010
  if wait_for Information; then
    expect "About without info text: entry 47 alone" "VZN installer" \
      "$(probe describe Information | grep -o 'text=VZN installer' | head -n 1 | sed 's/text=//')"
    [ -z "$(probe describe Information | grep 'text=||')" ] || fail "About without info text: no empty lines first"
    answer Information 1
  fi
  click "$title" 2
fi
finish plain.exe

# --- the start prompt in its three styles, accepted and declined
prompt_run() {  # prompt_run STYLE ANSWER_ID ACCEPTED
  build "prompt-$1.exe" --prompt "Install the test?" --prompt-style "$1"
  start "prompt-$1.exe"
  if wait_for Note; then
    [ "$3" = yes ] && [ "$1" = yes-no ] && shot prompt
    answer Note "$2"
    if [ "$3" = yes ]; then
      wait_for "$title" && click "$title" 1
    fi
  fi
  finish "prompt-$1.exe"
  expect "start prompt $1, answer $2: exit status" 0 "$status"
  if [ "$3" = yes ]; then
    [ -e record.txt ] || fail "start prompt $1 accepted: the installation runs"
  else
    [ ! -e record.txt ] || fail "start prompt $1 declined: nothing is extracted or run"
  fi
}
prompt_run ok 1 yes
prompt_run yes-no 6 yes
prompt_run yes-no 7 no
prompt_run ok-cancel 1 yes
prompt_run ok-cancel 2 no

# --- Install with a large payload: the bar during extraction, Cancel there.
# Cancel's place is taken before Install, so that the click follows the
# bar's appearance at once.
mkdir big
cp -r payload/. big/
head -c 150000000 /dev/urandom >big/large.bin
for i in $(seq 5000); do printf 'file %s\n' "$i" >"big/small-$i.txt"; done
(cd big && "$vzn" sfx --stub "$stub" --setup "setup_probe.exe|$record_windows" -o ../big.exe .) >/dev/null ||
  fail "vzn sfx big.exe"
temp_entries() { ls -A "$WINEPREFIX/drive_c/users/$(id -un)/Temp" 2>/dev/null; }
before=$(temp_entries)
start big.exe
if wait_for "$title"; then
  cancel_point=$(probe centre "$title" 2)
  click "$title" 1
  if probe wait-shown "$title" 1050 20; then
    shot progress
    xdotool mousemove $cancel_point click 1
    if wait_for Error; then
      shot stopped
      contains "Cancel during extraction: the final message" "ancel" "$(probe describe Error)"
      answer Error 1
    fi
  else
    fail "the progress bar shows during extraction"
  fi
fi
finish big.exe
expect "Cancel during extraction: exit status (stopped by the user)" 9 "$status"
[ ! -e record.txt ] || fail "Cancel during extraction: the setup does not run"
expect "Cancel during extraction: the folder is removed" "$before" "$(temp_entries)"

# --- the setup runs: the window is minimised; Cancel asks, No goes on waiting
build linger.exe --setup "setup_probe.exe|--linger 6 $record_windows"
start linger.exe
if wait_for "$title"; then
  click "$title" 1
  if probe wait-minimised "$title" 20; then
    probe restore "$title"
    sleep 0.3
    expect "during the run: Install and About are disabled" "enabled=0 enabled=0" \
      "$(control "$title" 1 | grep -o 'enabled=.') $(control "$title" 1010 | grep -o 'enabled=.')"
    click "$title" 2
    if wait_for Information; then
      shot confirm-cancel
      contains "Cancel while the setup runs asks" "does not seem to have finished" "$(probe describe Information)"
      answer Information 7
      probe wait-minimised "$title" 5 || fail "No: the window is minimised again"
    fi
  else
    fail "the window is minimised while the setup runs"
  fi
fi
finish linger.exe
expect "Cancel answered No: the run waits for the setup, exit status" 0 "$status"
[ -e record.txt ] || fail "Cancel answered No: the setup ends its run"

start linger.exe
if wait_for "$title" && click "$title" 1 && probe wait-minimised "$title" 20; then
  probe restore "$title"
  sleep 0.3
  click "$title" 2
  wait_for Information && answer Information 6
  wait_for Error && answer Error 1
fi
finish linger.exe
expect "Cancel answered Yes: exit status (stopped by the user)" 9 "$status"

# --- passwords: a wrong one asks again for the same file, the right one installs
build password.exe -p secret
start password.exe
if wait_for "$title"; then
  click "$title" 1
  if wait_for Password; then
    shot password
    first=$(text_of Password 1140)
    contains "the file password question" "is protected by a password" "$first"
    type_into Password 1142 wrong && answer Password 1
    if wait_for Password; then
      expect "a wrong password asks again for the same file" "$first" "$(text_of Password 1140)"
    fi
    # every protected file asks; the right password each time
    for _ in 1 2 3 4; do
      probe wait Password 3 || break
      type_into Password 1142 secret && answer Password 1
    done
  fi
fi
finish password.exe
expect "a password-protected installer: exit status" 0 "$status"
[ -e record.txt ] || fail "a password-protected installer: the setup ran"

build hidden.exe --dir-password hidden
start hidden.exe
asked=0
if wait_for Password; then
  shot directory-password
  contains "the directory password question" "directory of hidden.exe" "$(text_of Password 1140)"
  type_into Password 1142 hidden && answer Password 1
  asked=1
  if wait_for "$title"; then
    click "$title" 1
    probe wait Password 3 && asked=2
  fi
fi
finish hidden.exe
expect "a hidden directory: asked once" 1 "$asked"
expect "a hidden directory: exit status" 0 "$status"

# --- mode 0: a file that exists beside the installer is asked about when the
# archive brings it twice (names that differ only in case are one file on
# Windows): the first copy is extracted, the second one asks
overwrite_run() {  # overwrite_run FIRST_ANSWER SECOND_ANSWER|-: the answers for a.txt, then b.txt
  rm -rf "mode0-$1" && mkdir "mode0-$1" && cd "mode0-$1" || return
  cp ../mode0.exe . && printf 'old a\n' >a.txt && printf 'old b\n' >b.txt
  rm -f ../record.txt  # the setup records there
  start mode0.exe
  if wait_for "$title"; then
    click "$title" 1
    if wait_for "Confirm File Replace"; then
      [ "$1" = 7 ] && shot overwrite
      contains "the overwrite headline names the file" "named 'a.txt'" "$(text_of "Confirm File Replace" 1101)"
      contains "the existing file's details" "6 bytes" "$(text_of "Confirm File Replace" 1103)"
      contains "the new file's details" "12 bytes" "$(text_of "Confirm File Replace" 1105)"
      contains "the details' date" "modified on" "$(text_of "Confirm File Replace" 1105)"
      contains "the file type's icon" "icon=1" "$(control "Confirm File Replace" 1102)"
      answer "Confirm File Replace" "$1"
      if [ "$2" != - ] && wait_for "Confirm File Replace"; then
        contains "the second question" "named 'b.txt'" "$(text_of "Confirm File Replace" 1101)"
        answer "Confirm File Replace" "$2"
      fi
      [ "$1" = 2 ] && wait_for Error && answer Error 1
    fi
  fi
  finish mode0.exe
  cd ..
}
mkdir cases
cp "$setup_probe" cases/setup_probe.exe
printf 'first\n' >cases/A.txt && printf 'second copy\n' >cases/a.txt
printf 'first\n' >cases/B.txt && printf 'second copy\n' >cases/b.txt
(cd cases && "$vzn" sfx --stub "$stub" --mode 0 --setup setup_probe.exe --watch setup_probe.exe \
  --run-command "|$record_windows" -o ../mode0.exe setup_probe.exe A.txt a.txt B.txt b.txt) >/dev/null ||
  fail "vzn sfx mode0.exe"
text_sizes() { sed -n 's/^file=\([ab]\.txt\) /\1 /Ip' record.txt 2>/dev/null | tr -d '\r' | tr A-Z a-z | sort | paste -sd ' '; }
overwrite_run 7 1
expect "keep, then replace: the first a.txt stays, the second b.txt replaces" "a.txt 6 b.txt 12" "$(text_sizes)"
overwrite_run 1108 -
expect "replace all: one question, both replaced" "a.txt 12 b.txt 12" "$(text_sizes)"
overwrite_run 2 -
expect "cancel: exit status (stopped by the user)" 9 "$status"
[ ! -e record.txt ] || fail "cancel: the setup does not run"

# --- a volume set whose next volume was moved: the folder is asked for
mkdir volumes
cp payload/setup_probe.exe volumes/
head -c 300000 /dev/urandom >volumes/spread.bin
(cd volumes && "$vzn" sfx --stub "$stub" --setup "setup_probe.exe|$record_windows" -m store --volume-size 400000 \
  -o ../split.exe .) >/dev/null || fail "vzn sfx split.exe"
mkdir moved
for volume in split.*; do
  [ "$volume" = split.exe ] || mv "$volume" moved/
done
start split.exe
if wait_for "$title"; then
  click "$title" 1
  if wait_for "Insert New Disk"; then
    shot next-volume
    contains "the next-volume request" "Please insert disk" "$(text_of "Insert New Disk" 1120)"
    type_into "Insert New Disk" 1121 "Z:${dir//\//\\}\\moved" && answer "Insert New Disk" 1
  fi
fi
finish split.exe
expect "a moved volume, its folder typed: exit status" 0 "$status"
[ -e record.txt ] || fail "a moved volume: the setup ran"

# --- a signed installer shows the signer as its window opens
if [ -n "${VZN_TEST_MASTER_KEY:-}" ]; then
  "$vzn" keygen -o signer.key >/dev/null &&
    "$vzn" cert --master "$VZN_TEST_MASTER_KEY" --signer signer.key --name "Window Test Signer" -o signer.cert >/dev/null ||
    fail "a signer key and certificate"
  build signed.exe --sign ../signer.key --cert ../signer.cert
  start signed.exe
  if wait_for "Digital Signature"; then
    shot signature
    contains "the signature dialog names the signer" "Window Test Signer" "$(text_of "Digital Signature" 1130)"
    answer "Digital Signature" 1
    wait_for "$title" && click "$title" 2
  fi
  finish signed.exe
  expect "a signed installer, closed: exit status" 0 "$status"
fi

# --- libraries planted beside the installer are never loaded. Not
# version.dll: Wine's own user32 imports it, so under Wine it is loaded
# before any code of a program runs (Windows' user32 does not).
planted_names="comctl32 uxtheme dwmapi msimg32 propsys userenv cryptbase"
mkdir planted
cp window.exe "$window_probe" planted/
for name in $planted_names; do cp "$planted" "planted/$name.dll"; done
(
  cd planted || exit
  export WINEDLLOVERRIDES="${planted_names// /,}=n,b;mscoree,mshtml="
  # The test can fail: a program that loads the ordinary way takes the planted copy.
  "$wine" ./window_probe.exe load uxtheme.dll >/dev/null 2>&1
  [ -e uxtheme.dll.loaded ] || echo "FAIL planted libraries: the control load left no mark"
  rm -f ./*.loaded
  start window.exe
  if wait_for "$title"; then
    click "$title" 1010 && wait_for Information && answer Information 1
    click "$title" 1
  fi
  finish window.exe
  loaded=$(ls ./*.loaded 2>/dev/null | paste -sd ' ')
  [ -z "$loaded" ] || echo "FAIL planted libraries beside the installer were loaded: $loaded"
) >planted.log
grep FAIL planted.log && fails=$((fails + $(grep -c FAIL planted.log)))

[ $fails -eq 0 ] && echo "all Wine window checks passed"
exit $fails
