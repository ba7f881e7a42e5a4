#!/bin/sh
# The demo installer's setup program: shows where the installer started it,
# with which parameters, and what it finds there.
echo "setup.sh: started in $PWD"
echo "setup.sh: parameters:$(for p in "$@"; do printf ' [%s]' "$p"; done)"
echo "setup.sh: files beside it:"
ls -A | sed 's/^/    /'
echo "setup.sh: readme.txt says:"
sed 's/^/    /' readme.txt
