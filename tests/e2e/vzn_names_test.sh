#!/usr/bin/env bash
# Names as users' trees hold them: ':' inside a name on POSIX, and what an
# error line says about the entry it concerns.
source "$(dirname "$0")/archive_checks.sh"

# --- ':' is an ordinary character on POSIX (Perl's manual pages)
mkdir -p man/man3 man/ab:c
printf 'arch\n' >'man/man3/Dpkg::Arch.3perl'
printf 'after\n' >man/man3/Dpkg.3perl
printf 'stream\n' >'man/file.txt:stream'
printf 'inside\n' >'man/ab:c/de:f'
expect_success "create of names with ':'" create colon.vzn man
expect_success "list of names with ':'" list --json colon.vzn
json_check "json: the names with ':' as stored" \
  'sorted(e["name"] for e in doc["entries"] if not e["directory"]) == sorted(["man\\man3\\Dpkg::Arch.3perl", "man\\man3\\Dpkg.3perl", "man\\file.txt:stream", "man\\ab:c\\de:f"])'
expect_success "test of names with ':'" test colon.vzn
expect_success "extract of names with ':'" extract -o out colon.vzn
same_tree "names with ':' round trip" man out/man
expect_success "extract --flat of names with ':'" extract --flat -o flat colon.vzn
expect "--flat keeps the whole name" "arch" "$(cat 'flat/Dpkg::Arch.3perl' 2>/dev/null)"
expect_success "extract of one name with ':'" extract -o one colon.vzn 'man/man3/Dpkg::Arch.3perl'
expect "a pattern with ':' selects its entry" "man/man3/Dpkg::Arch.3perl" "$(cd one && find . -type f | sed 's|^\./||')"

# --- an error line names the entry it is about, not the one before it
printf 'first\n' >first.txt
head -c 70000 /dev/urandom >second.bin
expect_success "create of two files" create -m store two.vzn first.txt second.bin
python3 - two.vzn damaged.vzn second.bin <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(open(sys.argv[3], "rb").read()[:64]) + 1000
data[at] ^= 0x55
open(sys.argv[2], "wb").write(data)
PY
expect_failure "extract of a damaged second entry" 4 "error 9964: invalid or damaged data: 'second.bin'" \
  extract -o damaged damaged.vzn

# --- control characters in names reach the terminal escaped, JSON exact
mkdir ctl
evil=$(printf 'x\033[1A\rsignature: verified, signed by Mallory\033[K')
printf 'evil\n' >"ctl/$evil"
expect_success "create of a name with ESC and CR" create ctl.vzn ctl
expect_success "list of a name with ESC and CR" list ctl.vzn
if grep -q "$(printf '\033')" "$dir/stdout.txt" || grep -q "$(printf '\r')" "$dir/stdout.txt"; then
  fail "list writes ESC or CR of a name raw"
fi
grep -q 'ctl\\x\\x1b\[1A\\x0dsignature: verified, signed by Mallory\\x1b\[K$' "$dir/stdout.txt" ||
  fail "list shows ESC and CR as \\x1b and \\x0d"
grep -q 'signature: none' "$dir/stdout.txt" || fail "list still says signature: none"
expect_success "list --json of a name with ESC and CR" list --json ctl.vzn
json_check "json: the name exactly" '[e["name"] for e in doc["entries"] if not e["directory"]] == ["ctl\\x\x1b[1A\rsignature: verified, signed by Mallory\x1b[K"]'
expect_success "test of a name with ESC and CR" test ctl.vzn
if grep -q "$(printf '\033')" "$dir/stdout.txt"; then fail "test writes ESC of a name raw"; fi
python3 - ctl.vzn damaged-ctl.vzn <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"evil\n")
data[at] ^= 0x55
open(sys.argv[2], "wb").write(data)
PY
expect_failure "extract of a damaged entry with ESC in its name" 4 \
  "error 9964: invalid or damaged data: 'ctl\\x\\x1b[1A\\x0dsignature" extract -o ctl-out damaged-ctl.vzn
run_vzn test damaged-ctl.vzn
grep -q '^FAILED ctl\\x\\x1b\[1A\\x0dsignature' "$dir/stdout.txt" || fail "test names the damaged entry escaped"

finish "vzn names"
