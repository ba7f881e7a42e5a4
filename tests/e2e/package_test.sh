#!/usr/bin/env bash
# The Debian package as a user meets it (root only: it installs into this
# machine): installed with dpkg, the installed vzn finds its own stub, builds
# an installer that runs, and removing the package leaves nothing behind.
set -u
deb=$1
source "$(dirname "$0")/expectations.sh"
dir=$(mktemp -d)
trap 'dpkg -r vzn >/dev/null 2>&1; rm -rf "$dir"' EXIT

dpkg -i "$deb" >"$dir/dpkg.log" 2>&1 || { cat "$dir/dpkg.log"; exit 1; }
for file in /usr/bin/vzn /usr/lib/vzn/vznsfx /usr/share/man/man1/vzn.1 /usr/share/bash-completion/completions/vzn; do
  [ -e "$file" ] || fail "the package installs $file"
done

mkdir -p "$dir/files"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/ran"\n' "$dir" >"$dir/files/setup.sh"
# No stub folder given and no build tree named: the installed layout must do.
(cd "$dir" && env -u VZN_STUB_DIR /usr/bin/vzn sfx --stub posix --silent --setup 'files/setup.sh|one two' \
  -o installer files) || fail "the installed vzn builds an installer with its own stub"
expect "the stub is the installed one" 0 "$(cmp -s -n 4096 "$dir/installer" /usr/lib/vzn/vznsfx; echo $?)"
(cd "$dir" && ./installer)
expect "the installer's exit status" 0 $?
expect "the setup ran with its parameters" "one two" "$(tr '\n' ' ' <"$dir/ran" 2>/dev/null | sed 's/ $//')"

dpkg -r vzn >"$dir/dpkg.log" 2>&1 || { cat "$dir/dpkg.log"; fail "dpkg -r vzn"; }
for file in /usr/bin/vzn /usr/lib/vzn; do
  [ ! -e "$file" ] || fail "removing the package removes $file"
done
[ $fails -eq 0 ] && echo "package: installed, used and removed"
exit $fails
