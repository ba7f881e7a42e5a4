#!/usr/bin/env bash
# vzn sfx with stand-in stubs: the payload behind the stub (header, language
# table, settings) as the installer's locator reads it, the archive behind it
# as the reader finds it, the code page of Windows stubs, and the refusals of
# whatever a stub could not run (scan budget, text limits, programs missing),
# and the Windows installer's own icon and version text.
lang_dir=$(cd "$(dirname "$0")/../../lang" && pwd)
pe_resources=$(cd "$(dirname "$0")" && pwd)/pe_resources.py
source "$(dirname "$0")/archive_checks.sh"

mkdir -p app/sub
printf '#!/bin/sh\necho setup\n' >app/setup.sh
printf 'data\n' >app/sub/data.txt
printf 'umlaut\n' >"app/gr$(printf '\xc3\xbc\xc3\x9f')e.txt"
printf 'POSIX stand-in' >posix.stub
printf 'MZ Windows stand-in' >windows.stub
welcome=$(printf 'Gr\xc3\xbc\xc3\x9fe \xe2\x82\xac')  # UTF-8 of "Grüße €"

# payload INSTALLER: the payload as JSON: where the header is, the language
# text and the settings (texts as latin-1 strings, so that bytes show as they
# are), and where the archive starts.
payload() {
  python3 - "$1" >"$dir/stdout.txt" <<'PY'
import json, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(b"VZ5SFX", 68000)
stamp, version, length = struct.unpack_from("<iii", data, at + 6)
pos = at + 18
text = data[pos:pos + length]
pos += length
def read_int():
    global pos
    value, = struct.unpack_from("<i", data, pos)
    pos += 4
    return value
def read_text():
    n = read_int()
    global pos
    value = data[pos:pos + max(n, 0)].decode("latin-1")
    pos += max(n, 0)
    return value
kinds = "iiittitttiittttii"
names = ["mode", "reservedA", "reservedB", "promptCaption", "promptText", "promptStyle", "infoText",
         "targetFolder", "runCommand", "overwriteSilently", "silent", "welcomeText", "setupProgram",
         "watchName", "reservedText", "reservedC", "reservedD"]
settings = {name: (read_int() if kind == "i" else read_text()) for name, kind in zip(names, kinds)}
json.dump({"headerAt": at, "stamp": stamp, "version": version, "language": text.decode("latin-1"),
           "settings": settings, "archiveAt": pos, "size": len(data)}, sys.stdout)
PY
}

# --- the layout behind a small POSIX stub, with every setting given
expect_success "sfx with every setting" sfx --stub posix.stub --setup 'app/setup.sh|-v "two words"' \
  --watch app/setup.sh --silent --welcome "$welcome" --prompt 'Go on?' --prompt-caption Question \
  --prompt-style yes-no --info 'About this' --target-folder 'C:\Target' --run-command 'x|y' \
  --overwrite-silently -o inst app
expect "the installer is executable" "-rwxr-xr-x" "$(stat -c %A inst)"
payload inst
json_check "the header follows the stub padded to the scan start" \
  'doc["headerAt"] == 68000 and doc["stamp"] == 110798 and doc["version"] == 5'
python3 -c 'import sys; d = open("inst", "rb").read(68000); sys.exit(0 if d == b"POSIX stand-in".ljust(68000, b"\0") else 1)' ||
  fail "the stub comes first, padded with zeros"
json_check "the English table by default, in UTF-8 as in lang/" \
  "doc['language'].encode('latin-1') == open('$lang_dir/en.ini', 'rb').read()"
json_check "every setting as given; the program's separators the engine's" \
  '(doc["settings"] == {"mode": 2, "reservedA": 0, "reservedB": 0, "promptCaption": "Question",
   "promptText": "Go on?", "promptStyle": 1, "infoText": "About this", "targetFolder": "C:\\Target",
   "runCommand": "x|y", "overwriteSilently": 1, "silent": 1,
   "welcomeText": "Gr\u00fc\u00dfe \u20ac".encode("utf-8").decode("latin-1"),
   "setupProgram": "app\\setup.sh|-v \"two words\"", "watchName": "app\\setup.sh", "reservedText": "",
   "reservedC": 0, "reservedD": 0})'
archive_at=$(python3 -c 'import json; print(json.load(open("'"$dir"'/stdout.txt"))["archiveAt"])')
expect_success "the archive is found behind the payload" extract -o out inst
same_tree "the installer's archive" app out/app
python3 -c 'import sys; at = int(sys.argv[1]); sys.exit(open("inst", "rb").read()[at + 7:at + 12] != b"-vzn-")' \
  "$archive_at" || fail "the archive header starts right after the settings"

# --- defaults: mode 2, silent off, nothing to watch but the setup program
expect_success "sfx with defaults" sfx --stub posix.stub --setup app/setup.sh -o plain app
payload plain
json_check "defaults" \
  '(doc["settings"]["mode"] == 2 and doc["settings"]["silent"] == 0 and doc["settings"]["watchName"] == "" and
   doc["settings"]["setupProgram"] == "app\\setup.sh" and doc["settings"]["promptStyle"] == 0)'
expect_success "--mode 0 with --watch" sfx --stub posix.stub --mode 0 --setup app/setup.sh --watch app/setup.sh \
  --run-command 'ignored|-x' --prompt-style 2 -o mode0 app
payload mode0
json_check "mode 0 keeps the texts whole" \
  'doc["settings"]["mode"] == 0 and doc["settings"]["runCommand"] == "ignored|-x" and doc["settings"]["promptStyle"] == 2'

# --- language tables
expect_success "--lang de for a POSIX stub" sfx --stub posix.stub --lang de --setup app/setup.sh -o de-posix app
payload de-posix
json_check "the German table stays UTF-8" \
  "doc['language'].encode('latin-1') == open('$lang_dir/de.ini', 'rb').read()"
expect_success "--lang de for a Windows stub" sfx --stub windows.stub --lang de --welcome "$welcome" \
  --setup APP/SETUP.SH -o de-windows app
payload de-windows
json_check "a Windows stub gets the table in code page 1252" \
  "doc['language'].encode('latin-1') == open('$lang_dir/de.ini', encoding='utf-8').read().encode('cp1252')"
json_check "... and the settings texts" \
  '(doc["settings"]["welcomeText"].encode("latin-1") == "Gr\u00fc\u00dfe \u20ac".encode("cp1252") and
    doc["settings"]["setupProgram"] == "APP\\SETUP.SH")'
grep -qa "$(printf 'app\\\\gr\xfc\xdfe.txt')" de-windows || fail "a Windows stub gets stored names in code page 1252"
grep -qa "$(printf 'app\\\\gr\xc3\xbc\xc3\x9fe.txt')" de-posix || fail "a POSIX stub gets stored names in UTF-8"
{ printf '\xef\xbb\xbf'; cat "$lang_dir/en.ini"; } >bom.ini
expect_success "--lang FILE with a byte order mark" sfx --stub posix.stub --lang bom.ini --setup app/setup.sh -o bom app
payload bom
json_check "the mark is dropped" "doc['language'].encode('latin-1') == open('$lang_dir/en.ini', 'rb').read()"
grep -v '^73=' "$lang_dir/en.ini" >short.ini
expect_failure "a table without entry 73" 8 "error 32773: --lang short.ini: not a complete language table" \
  sfx --stub posix.stub --lang short.ini --setup app/setup.sh -o x app
sed 's/^34=.*/34=%s %s %s/' "$lang_dir/en.ini" >three.ini
expect_failure "a signature text with three inserts" 8 "error 32773: --lang three.ini: not a complete" \
  sfx --stub posix.stub --lang three.ini --setup app/setup.sh -o x app
printf '[description]\n0=Chinese \xe4\xb8\xad\n' >chinese.ini
expect_failure "a table that code page 1252 cannot hold" 8 \
  "error 32773: --lang chinese.ini: code page 1252 has no character U+4E2D" \
  sfx --stub windows.stub --lang chinese.ini --setup app/setup.sh -o x app
expect_failure "a missing table" 8 "error 32773: --lang: cannot read 'none.ini'" \
  sfx --stub posix.stub --lang none.ini --setup app/setup.sh -o x app

# --- texts: limits count the installer's bytes, in its code page
long_u=$(python3 -c 'print("\u00fc" * 255)')
expect_success "255 umlauts fit a Windows stub" sfx --stub windows.stub --welcome "$long_u" --setup app/setup.sh -o ok app
expect_failure "255 umlauts are 510 bytes for a POSIX stub" 8 \
  "error 32773: --welcome: 510 bytes in the installer's code page, at most 255" \
  sfx --stub posix.stub --welcome "$long_u" --setup app/setup.sh -o x app
expect_success "a prompt of 4095 bytes" sfx --stub posix.stub --prompt "$(head -c 4095 /dev/zero | tr '\0' p)" \
  --setup app/setup.sh -o ok app
expect_failure "a prompt of 4096 bytes" 8 "error 32773: --prompt: 4096 bytes in the installer's code page, at most 4095" \
  sfx --stub posix.stub --prompt "$(head -c 4096 /dev/zero | tr '\0' p)" --setup app/setup.sh -o x app
for option in --setup --watch --info --prompt-caption --target-folder --run-command; do
  expect_failure "$option of 256 bytes" 8 "error 32773: $option: 256 bytes" \
    sfx --stub posix.stub --setup app/setup.sh "$option" "$(head -c 256 /dev/zero | tr '\0' s)" -o x app
done
expect_failure "a character that code page 1252 lacks" 8 \
  "error 32773: --info: code page 1252 has no character U+4E2D at byte 2" \
  sfx --stub windows.stub --info "$(printf 'ab\xe4\xb8\xad')" --setup app/setup.sh -o x app
expect_failure "a text that is not UTF-8" 8 "error 32773: --welcome: not UTF-8 at byte 2" \
  sfx --stub posix.stub --welcome "$(printf 'Gr\xfc')" --setup app/setup.sh -o x app
mkdir wide && printf 'x\n' >"wide/$(printf '\xe4\xb8\xad').txt"
expect_failure "a stored name that code page 1252 lacks" 8 \
  "error 32773: the name 'wide\\$(printf '\xe4\xb8\xad').txt': code page 1252 has no character U+4E2D at byte 5" \
  sfx --stub windows.stub --setup app/setup.sh -o x app wide

# --- programs the installer could not start or await
expect_failure "no --setup" 8 "error 32773: sfx needs --setup PROGRAM" sfx --stub posix.stub -o x app
expect_failure "a setup program that is not stored" 8 "error 32773: --setup: 'setup.sh' is not among the installer's files" \
  sfx --stub posix.stub --setup 'setup.sh|-v' -o x app
expect_failure "a watched program that is not stored" 8 "error 32773: --watch: 'app\\other' is not among" \
  sfx --stub posix.stub --setup app/setup.sh --watch 'app/other|x' -o x app
expect_failure "a folder as setup program" 8 "error 32773: --setup: 'app\\sub' is not among" \
  sfx --stub posix.stub --setup app/sub -o x app
expect_failure "a POSIX stub compares names with case" 8 "error 32773: --setup: 'APP\\SETUP.SH' is not among" \
  sfx --stub posix.stub --setup APP/SETUP.SH -o x app
expect_failure "parameters without a program" 8 "error 32773: --setup: no program name before the bar" \
  sfx --stub posix.stub --setup '|-v' -o x app
expect_failure "--mode 0 without --watch" 8 "error 32773: --mode 0 needs --watch NAME" \
  sfx --stub posix.stub --mode 0 --setup app/setup.sh -o x app
expect_failure "a bad prompt style" 8 "error 32773: --prompt-style (or ok, yes-no, ok-cancel) takes a number from 0 to 2" \
  sfx --stub posix.stub --prompt-style 3 --setup app/setup.sh -o x app
expect_failure "a bad mode" 8 "error 32773: --mode takes a number from 0 to 2147483647" \
  sfx --stub posix.stub --mode -1 --setup app/setup.sh -o x app
expect_failure "no -o" 8 "error 32773: sfx needs -o INSTALLER and at least one PATH" sfx --setup app/setup.sh app
[ ! -e x ] || fail "a refused sfx writes nothing"

# --- stubs
VZN_STUB_DIR=$PWD/nowhere expect_failure "a named stub that is missing" 5 \
  "error 2: no windows stub (looked for '$PWD/nowhere/vznsfx.exe'): build the mingw-i686 preset first" \
  sfx --setup app/setup.sh -o x app
mkdir stubs && cp windows.stub stubs/vznsfx-x64.exe
VZN_STUB_DIR=$PWD/stubs expect_success "a named stub from VZN_STUB_DIR" \
  sfx --stub windows-x64 --setup app/setup.sh -o from-dir app
cmp -n 19 windows.stub from-dir || fail "the named stub is the one in VZN_STUB_DIR"
expect_failure "a stub file that is missing" 5 "error 2: cannot read the stub 'none.stub'" \
  sfx --stub none.stub --setup app/setup.sh -o x app
cp inst installer.stub
expect_failure "a stub that holds a payload" 8 "error 32773: the stub holds a payload header of its own" \
  sfx --stub installer.stub --setup app/setup.sh -o x app

# --- the installer's own icon and version text (Windows stubs only)
python3 "$pe_resources" ico good.ico
mkdir -p winapp/sub && cp app/setup.sh winapp/ && cp app/sub/data.txt winapp/sub/  # names that code page 1252 keeps
for kind in pe32 pe32+; do
  python3 "$pe_resources" make "$kind.exe" "$kind"
  expect_success "--icon and version texts with a $kind stub" sfx --stub "$kind.exe" --icon good.ico \
    --product "$(printf 'Gr\xc3\xbc\xc3\x9fe Setup')" --product-version 2.5.1 --company Acme --setup winapp/setup.sh -o "icon-$kind" winapp
  python3 "$pe_resources" check "icon-$kind" good.ico >"$dir/stdout.txt" || fail "$kind: the rewritten program reads"
  json_check "$kind: group 101 holds the icon's images, .rsrc added behind .reloc" \
    'doc["iconMatches"] and doc["sections"] == [".text", ".reloc", ".rsrc"]'
  json_check "$kind: the version text" \
    '(doc["numbers"] == [2, 5, 1, 0] and doc["strings"] == {"CompanyName": "Acme",
      "FileDescription": "Gr\u00fc\u00dfe Setup", "ProductName": "Gr\u00fc\u00dfe Setup",
      "FileVersion": "2.5.1", "ProductVersion": "2.5.1"})'
  expect_success "$kind: the archive is found behind the larger stub" extract -o "icon-out-$kind" "icon-$kind"
  same_tree "$kind: the installer's archive" winapp "icon-out-$kind/winapp"
done
expect_success "version texts alone take the defaults" sfx --stub pe32.exe --company Acme --setup winapp/setup.sh \
  -o version-only winapp
python3 - version-only "$pe_resources" <<'PY' >"$dir/stdout.txt" || fail "the defaults' program reads"
import json, sys
sys.path.insert(0, sys.argv[2].rsplit("/", 1)[0])
import pe_resources
_, found = pe_resources.resources(open(sys.argv[1], "rb").read())
strings, numbers = pe_resources.version_strings(found[(16, 1, 0x409)])
json.dump({"strings": strings, "numbers": numbers, "groups": [k for k in found if k[0] == 14]}, sys.stdout)
PY
json_check "the defaults: VZN Installer, the tool's version, no icon group" \
  '(doc["strings"]["ProductName"] == "VZN Installer" and doc["strings"]["CompanyName"] == "Acme" and
    doc["strings"]["ProductVersion"] == ".".join(map(str, doc["numbers"][:3])) and doc["groups"] == [])'

# refusals: nothing is written, not even a part of the installer
printf 'not an icon' >bad.ico
head -c 30 good.ico >cut.ico
python3 -c 'import struct, sys; d = bytearray(open("good.ico", "rb").read()); d[4:6] = struct.pack("<H", 33); sys.stdout.buffer.write(d)' >many.ico
expect_failure "--icon with a POSIX stub" 8 \
  "error 32773: --icon applies to Windows stubs only, and the stub 'posix.stub' is no Windows program" \
  sfx --stub posix.stub --icon good.ico --setup winapp/setup.sh -o refused winapp
expect_failure "--product with a POSIX stub" 8 "error 32773: --product applies to Windows stubs only" \
  sfx --stub posix.stub --product X --setup winapp/setup.sh -o refused winapp
expect_failure "not an icon file" 8 "error 32773: --icon bad.ico: not an icon file" \
  sfx --stub pe32.exe --icon bad.ico --setup winapp/setup.sh -o refused winapp
expect_failure "an icon file cut short" 8 "error 32773: --icon cut.ico: cut short in its directory" \
  sfx --stub pe32.exe --icon cut.ico --setup winapp/setup.sh -o refused winapp
expect_failure "33 images" 8 "error 32773: --icon many.ico: 33 images, at most 32" \
  sfx --stub pe32.exe --icon many.ico --setup winapp/setup.sh -o refused winapp
expect_failure "a missing icon file" 5 "error 2: cannot read the icon 'none.ico'" \
  sfx --stub pe32.exe --icon none.ico --setup winapp/setup.sh -o refused winapp
expect_failure "a bad version number" 8 "error 32773: --product-version: '1.x' is no version number" \
  sfx --stub pe32.exe --product-version 1.x --setup winapp/setup.sh -o refused winapp
expect_failure "an MZ file that is no program" 8 \
  "error 32773: the stub 'windows.stub' cannot take --icon: not a Windows program (no PE header)" \
  sfx --stub windows.stub --icon good.ico --setup winapp/setup.sh -o refused winapp
cp pe32.exe signed.exe && printf 'overlay' >>signed.exe
expect_failure "a stub with an overlay" 8 "error 32773: the stub 'signed.exe' cannot take --icon: 7 bytes follow" \
  sfx --stub signed.exe --icon good.ico --setup winapp/setup.sh -o refused winapp
[ ! -e refused ] || fail "a refused --icon writes no installer"

# --- the archive header must lie within the first 196608 bytes
payload plain
head_bytes=$(python3 -c 'import json; d = json.load(open("'"$dir"'/stdout.txt")); print(d["archiveAt"] - 68000)')
largest=$((196608 - 25 - head_bytes))
head -c "$largest" /dev/zero | tr '\0' s >large.stub
expect_success "the largest stub that leaves the archive header in reach" \
  sfx --stub large.stub --setup app/setup.sh -o large app
expect_success "the reader finds that archive" extract -o large-out large
same_tree "the archive at the end of the scan" app large-out/app
printf 's' >>large.stub
expect_failure "one byte more" 8 \
  "error 32773: the archive must begin within the first 196608 bytes of the installer: the stub takes $((largest + 1)) bytes, the payload ahead of the archive $head_bytes and the archive header 25, 1 bytes too many" \
  sfx --stub large.stub --setup app/setup.sh -o x app

# --- create's options shape the archive
mkdir vol
head -c 50000 /dev/urandom >app/sub/big.bin
expect_success "volumes" sfx --stub posix.stub --setup app/setup.sh -p pw --volume-size 40K -o vol/inst app
[ -f vol/inst.001 ] || fail "the second volume is named after the installer"
expect_success "the volume installer extracts" extract -p pw -o vol-out vol/inst
same_tree "the volume installer's files" app vol-out/app
expect_success "the installer inside a stored folder" sfx --stub posix.stub --setup app/setup.sh -o app/inst app
expect_success "list of that installer" list --json app/inst
json_check "the installer does not store itself" 'all(e["name"] != "app\\inst" for e in doc["entries"])'
expect_failure "create's option checks apply" 8 "error 32773: --aes needs -p PW" \
  sfx --stub posix.stub --aes 128 --setup app/setup.sh -o x app

finish "vzn sfx"
