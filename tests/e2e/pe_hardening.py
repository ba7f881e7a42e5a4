#!/usr/bin/env python3
"""Checks that a Windows program keeps its hardening: relocatable (ASLR),
no-execute data (DEP), high-entropy addresses for 64-bit programs, and
relocations kept so that ASLR can move it. Usage: pe_hardening.py FILE..."""
import struct
import sys

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x40, 0x20, 0x100
RELOCS_STRIPPED = 0x1
PE32_PLUS = 0x20B


def problems(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return ["not a PE file"]
    characteristics = struct.unpack_from("<H", data, pe + 22)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    wanted = DYNAMIC_BASE | NX_COMPAT | (HIGH_ENTROPY_VA if magic == PE32_PLUS else 0)
    found = []
    if dll_characteristics & wanted != wanted:
        found.append(f"DllCharacteristics {dll_characteristics:#06x} lacks {wanted & ~dll_characteristics:#06x}")
    if characteristics & RELOCS_STRIPPED:
        found.append("relocations stripped")
    return found


failed = False
for path in sys.argv[1:]:
    for problem in problems(path):
        print(f"{path}: {problem}")
        failed = True
if not failed:
    print(f"hardened (ASLR, DEP, high-entropy addresses where 64-bit): {' '.join(sys.argv[1:])}")
sys.exit(1 if failed else 0)
