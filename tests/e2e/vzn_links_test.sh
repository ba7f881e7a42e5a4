#!/usr/bin/env bash
# Links and hard links that someone planted in the output folder: extraction
# never writes through them, and a file that it replaces is replaced only when
# its new content is complete (an interrupt leaves the old file whole).
source "$(dirname "$0")/archive_checks.sh"

is_link() { [ -L "$1" ] && echo link || echo "no link"; }

# --- archives of the attacks: a file in a folder, single files
mkdir -p src/sub
printf 'from the archive\n' >src/sub/x
for name in README dangling hard; do printf 'from the archive\n' >"src/$name"; done
(cd src && "$vzn" create ../folder.vzn sub/x && "$vzn" create ../files.vzn README dangling hard) >/dev/null ||
  fail "create of the archives"
mkdir outside
printf "someone's own\n" >outside/victim.txt
chmod 444 outside/victim.txt
printf "someone else's\n" >outside/victim2.txt

# --- a folder link: nothing is written where it leads; the error names it
mkdir out1
ln -s "$PWD/outside" out1/sub
expect_failure "extract through a folder link" 5 "error 5: " extract -o out1 folder.vzn
grep -q "out1/sub' is a link" "$dir/stderr.txt" || fail "the error names the link: $(cat "$dir/stderr.txt")"
expect "nothing written through the folder link" "no file" "$([ -e outside/x ] && echo file || echo 'no file')"

# --- file links, dangling links and hard links in the way
mkdir out2
ln -s "$PWD/outside/victim.txt" out2/README
ln -s "$PWD/outside/created.txt" out2/dangling
ln outside/victim2.txt out2/hard
expect_success "extract --overwrite never over links" extract --overwrite never -o out2 files.vzn
expect "never: a dangling link counts as existing" "link" "$(is_link out2/dangling)"
expect "never: nothing created through it" "no file" "$([ -e outside/created.txt ] && echo file || echo 'no file')"
expect "never: the hard link keeps its content" "someone else's" "$(cat out2/hard)"
expect_success "extract over links" extract -o out2 files.vzn
for name in README dangling hard; do
  expect "$name: replaced by the entry" "from the archive" "$(cat "out2/$name")"
  expect "$name: the link itself gave way" "no link" "$(is_link "out2/$name")"
done
expect "the read-only target keeps its content" "someone's own" "$(cat outside/victim.txt)"
expect "the read-only target keeps its mode" "444" "$(stat -c %a outside/victim.txt)"
expect "the dangling link's target is not created" "no file" "$([ -e outside/created.txt ] && echo file || echo 'no file')"
expect "the hard link's other name keeps its content" "someone else's" "$(cat outside/victim2.txt)"

# --- two users: the victim extracts into a folder that the attacker prepared
two_users() {
  if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null || ! command -v useradd >/dev/null; then
    echo "skipped: the two-user attack needs root, setpriv and useradd"
    return
  fi
  local attacker=vznatk$$ victim=vznvic$$
  if ! useradd -M -N -s /usr/sbin/nologin "$attacker" || ! useradd -M -N -s /usr/sbin/nologin "$victim"; then
    echo "skipped: the two-user attack could not create its users"
    userdel "$attacker" 2>/dev/null
    return
  fi
  trap 'userdel '"$attacker"' 2>/dev/null; userdel '"$victim"' 2>/dev/null; rm -rf "$dir"' EXIT
  local a v
  a=$(id -u "$attacker")
  v=$(id -u "$victim")
  as_attacker() { setpriv --reuid="$a" --regid="$a" --clear-groups "$@"; }
  as_victim() { setpriv --reuid="$v" --regid="$v" --clear-groups "$@"; }
  chmod 755 "$dir" "$dir/run"
  mkdir -p users/bin users/home users/shared
  cp "$vzn" users/bin/vzn && cp folder.vzn files.vzn users/bin/ && chmod -R a+rX users/bin
  chmod 1777 users/shared
  chown "$victim" users/home && chmod 755 users/home
  as_victim sh -c 'printf "the victim'"'"'s notes\n" >users/home/notes.txt'
  as_attacker sh -c 'mkdir -m 777 users/shared/build && ln -s "$PWD/users/home" users/shared/build/sub &&
                     ln -s "$PWD/users/home/notes.txt" users/shared/build/README' ||
    fail "the attacker's preparation"
  as_victim users/bin/vzn extract -o users/shared/build users/bin/folder.vzn </dev/null >/dev/null 2>&1
  expect "victim: extract through the attacker's folder link fails" 5 "$?"
  expect "victim: nothing written into the home" "no file" "$([ -e users/home/x ] && echo file || echo 'no file')"
  as_victim users/bin/vzn extract -o users/shared/build users/bin/files.vzn </dev/null >/dev/null 2>&1
  expect "victim: extract over the attacker's file link" 0 "$?"
  expect "victim: the notes are untouched" "the victim's notes" "$(cat users/home/notes.txt)"
  expect "victim: README is the entry" "from the archive" "$(cat users/shared/build/README)"
}
two_users

# --- ^C or SIGTERM in the middle of a large entry: the old file stays whole, exit 9
head -c 300M /dev/zero >big.bin
expect_success "create of a large entry" create -m store big.vzn big.bin
rm big.bin
for signal in INT TERM; do
  rm -rf out3 && mkdir out3
  printf 'the old file\n' >out3/big.bin
  "$vzn" extract -o out3 big.vzn >/dev/null 2>"$dir/stderr.txt" &
  extractor=$!
  # The signal goes as soon as the unfinished file exists, which leaves the
  # whole copy of 300 MB to be interrupted even on a busy machine.
  partial=
  for _ in $(seq 1 1000); do
    partial=$(find out3 -name '*.partial' 2>/dev/null | head -n 1)
    [ -n "$partial" ] && break
    sleep 0.01
  done
  [ -n "$partial" ] || fail "SIG$signal: no partial file showed during the extraction"
  kill -"$signal" "$extractor"
  wait "$extractor"
  expect "SIG$signal: exit status" 9 "$?"
  expect "SIG$signal: the old file is whole" "the old file" "$(head -c 100 out3/big.bin | tr -d '\0')"
  expect "SIG$signal: no partial file stays" "" "$(find out3 -name '*.partial')"
done
expect_success "extract after the interrupts" extract -o out3 big.vzn
expect "the whole entry replaces the old file" 314572800 "$(stat -c %s out3/big.bin)"

finish "vzn links"
