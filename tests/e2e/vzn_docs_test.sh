#!/usr/bin/env bash
# The manual page and the bash completion that installations carry agree with
# the program: every command and option that `vzn --help` names is in both,
# and the completion offers what the program takes.
set -u
vzn=$1
dist=$(cd "$(dirname "$0")/../../dist" && pwd)
source "$(dirname "$0")/expectations.sh"

help=$("$vzn" --help)
commands=$(sed -n '/^commands:/,/^$/p' <<<"$help" | grep -oE '^  [a-z]+' | tr -d ' ')
options=$(sed -n '/^commands:/,/^passwords:/p;/^options:/,/^$/p' <<<"$help" | grep -oE '(^|[[ ])--?[a-z][a-z0-9-]*' |
  tr -d '[ ' | sort -u)
[ "$(wc -w <<<"$commands")" -ge 8 ] || fail "the usage text lists the commands (got: $commands)"
[ "$(wc -w <<<"$options")" -ge 40 ] || fail "the usage text lists the options (got $(wc -w <<<"$options"))"

version=$("$vzn" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+')
grep -q "^\.TH VZN 1 \"\" \"vzn $version\"" "$dist/vzn.1" || fail "the manual page is that of vzn $version"

for name in $commands; do
  grep -q "^\.B vzn $name\$" "$dist/vzn.1" || fail "the manual page's synopsis has '$name'"
  grep -qw "$name" "$dist/vzn.bash-completion" || fail "the completion offers '$name'"
done
for option in $options; do
  grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$dist/vzn.1" || fail "the manual page has $option"
  grep -qE -- "(^|[ \"|(])$option([ \")]|$)" "$dist/vzn.bash-completion" || fail "the completion knows $option"
done

# The completion under the two helpers that bash-completion provides.
_init_completion() {
  words=("${COMP_WORDS[@]}") cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { :; }
source "$dist/vzn.bash-completion"
completes() {  # completes EXPECTED WORD...: the words offered for the last WORD
  COMP_WORDS=("${@:2}") COMP_CWORD=$(($# - 2)) COMPREPLY=()
  _vzn
  expect "completion of '${*:2}'" "$1" "${COMPREPLY[*]}"
}
completes "sfx" vzn sf
completes "always never newer ask" vzn extract --overwrite ""
completes "--json" vzn list --js
completes "--silent" vzn sfx --sil
completes "--solid" vzn sfx --sol
completes "" vzn sfx --setup ""
completes "yes-no" vzn sfx --prompt-style y
exit $fails
