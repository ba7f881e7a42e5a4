#!/usr/bin/env bash
# How create names what it is given: relative paths as given, absolute paths
# and paths with '..' under their last component, -C as the folder relative
# paths start from; links, empty folders and long names on the way; names
# that Windows cannot hold.
source "$(dirname "$0")/archive_checks.sh"

# A tree with a link to a file (stored as the file), a link to a folder and a
# dangling link (both passed over), an empty folder and a name of 200 bytes.
long=$(printf 'n%.0s' $(seq 200))
mkdir -p tree/empty tree/sub/deeper
printf 'alpha\n' >tree/sub/a.txt
head -c 5000 /dev/urandom >"tree/sub/deeper/$long"
ln -s sub/a.txt tree/to_file
ln -s sub tree/to_folder
ln -s missing tree/dangling
mkdir -p expected/tree && cp -r tree/empty tree/sub expected/tree/ && cp tree/sub/a.txt expected/tree/to_file
abs="$dir/run/tree"

# round_trip DESCRIPTION EXPECTED-DIR ARGS...: create with ARGS (from another
# folder), extract, and compare with the expected tree.
round_trip() {
  local description=$1 expected=$2
  shift 2
  rm -rf made.vzn got
  mkdir -p elsewhere
  cd elsewhere && run_vzn create ../made.vzn "$@" && cd ..
  [ "$status" -eq 0 ] || fail "$description: create exit status $status, $(cat "$dir/stderr.txt")"
  expect_success "$description: extract" extract -o got made.vzn
  same_tree "$description" "$expected" got
}

mkdir -p want-tree want-contents want-sub
cp -r expected/tree want-tree/
cp -r expected/tree/. want-contents/
cp -r expected/tree/sub want-sub/
round_trip "relative path" want-tree ../tree
round_trip "absolute path" want-tree "$abs"
round_trip "absolute path with a final slash" want-tree "$abs/"
round_trip "-C and a relative path" want-tree -C "$dir/run" tree
round_trip "a relative path with a final slash" want-tree ../tree/
round_trip "-C and ." want-contents -C "$abs" .
round_trip "-C and a path with .." want-sub -C "$abs/empty" ../sub
round_trip "'..' inside a path" want-sub ../tree/empty/../sub
expect_success "list of the absolute path" list --json made.vzn
json_check "json: stored names stay relative" \
  'all(not e["name"].startswith("\\") and ".." not in e["name"].split("\\") for e in doc["entries"])'

# --- what is refused
expect_failure "two different files under one name" 8 "error 32773: " \
  create x.vzn "$abs/sub/a.txt" "$dir/run/expected/tree/sub/a.txt"
expect_failure "-C a folder that does not exist, relative path" 5 "error 2: cannot find 'tree'" \
  create -C "$dir/none" x.vzn tree
[ ! -e x.vzn ] || fail "a refused create writes nothing"

# --- names that Windows cannot hold: stored, with one warning each
mkdir win
for name in 'a:b' 'CON' 'nul.txt' 'dot.' 'space ' 'fine.txt'; do printf '%s\n' "$name" >"win/$name"; done
expect_success "create of names Windows cannot hold" create win.vzn win
for name in 'a:b' 'CON' 'nul.txt' 'dot.' 'space '; do
  grep -qF "warning: 'win\\$name': Windows cannot hold this name" "$dir/stderr.txt" || fail "a warning names '$name'"
done
grep -q "fine.txt" "$dir/stderr.txt" && fail "no warning for fine.txt"
expect_success "list of names Windows cannot hold" list --json win.vzn
json_check "json: all six stored" 'len([e for e in doc["entries"] if not e["directory"]]) == 6'

finish vzn_source_paths
