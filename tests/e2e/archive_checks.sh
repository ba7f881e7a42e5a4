# Helpers of the archive command scripts: sourced, not run. Every script runs
# without a terminal (standard input from /dev/null), as CI does, so that
# nothing is ever asked.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/expectations.sh"
exec </dev/null
vzn=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/run" && cd "$dir/run" || exit 1

# run_vzn ARGS...: runs vzn; its exit status lands in $status, its standard
# error in $dir/stderr.txt, its standard output in $dir/stdout.txt.
run_vzn() {
  "$vzn" "$@" >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  status=$?
}

# expect_failure DESCRIPTION STATUS LINE-PREFIX ARGS...: the command fails with
# that exit status and exactly one error line that begins with the prefix.
expect_failure() {
  local description=$1 want_status=$2 prefix=$3
  shift 3
  run_vzn "$@"
  expect "$description: exit status" "$want_status" "$status"
  expect "$description: error lines" 1 "$(wc -l <"$dir/stderr.txt")"
  case "$(cat "$dir/stderr.txt")" in
    "$prefix"*) ;;
    *) fail "$description: error line '$(cat "$dir/stderr.txt")' does not begin with '$prefix'" ;;
  esac
}

expect_success() {  # expect_success DESCRIPTION ARGS...
  local description=$1
  shift
  run_vzn "$@"
  [ "$status" -eq 0 ] || fail "$description: exit status $status, $(cat "$dir/stderr.txt")"
}

same_tree() {  # same_tree DESCRIPTION EXPECTED-DIR ACTUAL-DIR
  diff -r "$2" "$3" >/dev/null || fail "$1: $3 differs from $2"
}

# json_check DESCRIPTION PYTHON-EXPRESSION: evaluated with the listing of
# $dir/stdout.txt as `doc`; it must be true.
json_check() {
  python3 -c 'import json, sys
doc = json.load(open(sys.argv[1]))
sys.exit(0 if eval(sys.argv[2]) else 1)' "$dir/stdout.txt" "$2" || fail "$1"
}

finish() {  # finish NAME: the last line, and the exit status for CTest
  [ $fails -eq 0 ] && echo "all $1 checks passed"
  exit $fails
}
