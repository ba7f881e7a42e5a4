# The e2e scripts' way to check and count: sourced, not run. A script ends
# with its count of failures as its exit status.
fails=0

fail() {
  echo "FAIL $1"
  fails=$((fails + 1))
}

expect() {  # expect DESCRIPTION EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
