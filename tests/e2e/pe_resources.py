"""Windows programs for the e2e scripts, read and made with Python alone, so
that what vzn writes is checked by a reader of its own.

  pe_resources.py make OUT [pe32|pe32+]   a small program: .text, then .reloc
  pe_resources.py ico OUT                 an icon file of three images
  pe_resources.py check PROGRAM ICO       prints a JSON summary of the program:
      sections, whether group 101 holds exactly the icon's images, the version
      strings and fixed version numbers
"""
import json
import struct
import sys


def align(value, to):
    return (value + to - 1) // to * to


def make(path, kind):
    plus = kind == "pe32+"
    opt_size = 240 if plus else 224
    sections = [(b".text", b"\xc3" * 700, 0x60000020),
                (b".reloc", struct.pack("<IIHH", 0x1000, 12, 0x3010, 0x3020), 0x42000040)]
    head = bytearray(0x400)
    head[0:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    head[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", head, 0x44, 0x8664 if plus else 0x14C, len(sections), 0, 0, 0, opt_size,
                     0x22 if plus else 0x102)
    opt = 0x58
    struct.pack_into("<H", head, opt, 0x20B if plus else 0x10B)
    struct.pack_into("<IIII", head, opt + 32, 0x1000, 0x200, 0, 0)
    struct.pack_into("<I", head, opt + 60, 0x400)
    struct.pack_into("<H", head, opt + 68, 2)
    struct.pack_into("<I", head, opt + (108 if plus else 92), 16)
    dirs = opt + (112 if plus else 96)
    body = bytearray()
    address = 0x1000
    for i, (name, data, flags) in enumerate(sections):
        raw = align(len(data), 0x200)
        struct.pack_into("<8sIIII12xI", head, opt + opt_size + 40 * i, name, len(data), address, raw,
                         0x400 + len(body), flags)
        if name == b".reloc":
            struct.pack_into("<II", head, dirs + 8 * 5, address, len(data))
        body += data.ljust(raw, b"\0")
        address = align(address + len(data), 0x1000)
    struct.pack_into("<I", head, opt + 56, address)
    open(path, "wb").write(bytes(head + body))


def bitmap(side, fill):
    pixels = side * side * 4 + side * align(side, 32) // 8
    return struct.pack("<IiiHH24x", 40, side, 2 * side, 1, 32) + bytes([fill]) * pixels


def png(side):
    return b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR" + struct.pack(">II", side, side) + b"\x08\x06\0\0\0rest"


def ico(path):
    images = [(16, bitmap(16, 1)), (32, bitmap(32, 2)), (0, png(256))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for side, data in images:
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    open(path, "wb").write(out + b"".join(data for _, data in images))


def ico_images(path):
    data = open(path, "rb").read()
    _, _, count = struct.unpack_from("<HHH", data)
    entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(count)]
    return [(e[:6], data[e[7]:e[7] + e[6]]) for e in entries]


def resources(data):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    count, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    plus = struct.unpack_from("<H", data, opt)[0] == 0x20B
    rva, size = struct.unpack_from("<II", data, opt + (112 if plus else 96) + 16)
    sections = []
    for i in range(count):
        name, vsize, va, raw, ptr = struct.unpack_from("<8sIIII", data, opt + opt_size + 40 * i)
        sections.append({"name": name.rstrip(b"\0").decode(), "va": va, "vsize": vsize, "raw": raw, "ptr": ptr})
    base = next(s for s in sections if s["va"] == rva)
    start = base["ptr"]

    def walk(offset, level, path, out):
        named, ids = struct.unpack_from("<HH", data, start + offset + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", data, start + offset + 16 + 8 * i)
            if key & 0x80000000:
                at = start + (key & 0x7FFFFFFF)
                (length,) = struct.unpack_from("<H", data, at)
                key = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, level + 1, path + [key], out)
            else:
                data_rva, data_size = struct.unpack_from("<II", data, start + target)
                at = start + data_rva - rva
                out[tuple(path + [key])] = data[at:at + data_size]
        return out

    return sections, walk(0, 0, [], {})


def version_strings(block):
    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = block.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = block.index(b"\0\0", end + 1)
        key = block[at + 6:end].decode("utf-16-le")
        pos = align(end + 2, 4)
        value = block[pos:pos + (value_length * 2 if kind == 1 else value_length)]
        pos = align(pos + len(value), 4)
        children = []
        while pos < at + length:
            children.append(node(pos))
            pos = align(pos + struct.unpack_from("<H", block, pos)[0], 4)
        return key, value, children

    key, fixed, children = node(0)
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for name, value, _ in table[2]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    ms, ls = struct.unpack_from("<II", fixed, 8)
    return strings, [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]


def check(program, icon):
    data = open(program, "rb").read()
    sections, found = resources(data)
    groups = {k[1]: v for k, v in found.items() if k[0] == 14}
    icons = {k[1]: v for k, v in found.items() if k[0] == 3}
    group = groups[101]
    (count,) = struct.unpack_from("<H", group, 4)
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
    expected = ico_images(icon)
    same = len(entries) == len(expected) and all(
        e[:6] == x[0] and e[6] == len(x[1]) and icons[e[7]] == x[1] for e, x in zip(entries, expected))
    versions = [v for k, v in found.items() if k[0] == 16 and k[1] == 1]
    strings, numbers = version_strings(versions[0]) if versions else ({}, [])
    json.dump({"sections": [s["name"] for s in sections], "iconMatches": same, "strings": strings,
               "numbers": numbers}, sys.stdout)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "pe32")
    elif command == "ico":
        ico(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3])
