#!/usr/bin/env python3
"""Writes the smallest 32-bit x86 Linux program (it ends at once with
status 0), to find out whether this machine's kernel runs 32-bit programs.
No compiler is needed. Usage: tiny32.py FILE"""
import os
import struct
import sys

BASE = 0x08048000
HEADER, PROGRAM_HEADER = 52, 32
code = bytes([0x31, 0xDB, 0xB8, 0x01, 0, 0, 0, 0xCD, 0x80])  # xor ebx, ebx; mov eax, 1 (exit); int 0x80
size = HEADER + PROGRAM_HEADER + len(code)
elf = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8)
elf += struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, BASE + HEADER + PROGRAM_HEADER, HEADER, 0, 0, HEADER, PROGRAM_HEADER,
                   1, 0, 0, 0)
elf += struct.pack("<IIIIIIII", 1, 0, BASE, BASE, size, size, 5, 0x1000)
with open(sys.argv[1], "wb") as out:
    out.write(elf + code)
os.chmod(sys.argv[1], 0o755)
