#!/usr/bin/env bash
# Builds an installer-like corpus of about 40 MB from this machine's files:
# executables, shared libraries, text (licences, copyright files, man pages
# uncompressed), PNG icons, and uncompressed BMP and PPM pictures drawn here.
# The selection is fixed: the same files on every run on the same machine.
# Usage: bench/make_corpus.sh FOLDER (created; must not exist or be empty).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FOLDER" >&2; exit 2; }
mkdir -p "$1"
[ -z "$(ls -A "$1")" ] || { echo "$1 is not empty" >&2; exit 2; }
python3 - "$1" <<'PY'
import gzip, hashlib, math, os, random, struct, sys

out = sys.argv[1]
MiB = 1 << 20


def regular_files(folder, recursive=True):
    """Every regular file (no links) under folder, as sorted paths."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        if not recursive:
            dirs.clear()
        for name in files:
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.append(path)
    return sorted(found)


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def spread(paths):
    """A fixed order that mixes the alphabet, so that a budget takes files
    from everywhere rather than those whose names begin with 'a'."""
    return sorted(paths, key=lambda p: hashlib.sha1(p.encode()).hexdigest())


def flat_name(path, root):
    return os.path.relpath(path, root).replace(os.sep, "_")


def take(category, items, budget, smallest=1, largest=6 * MiB):
    """Writes (name, bytes-reader) items into out/category up to budget bytes."""
    folder = os.path.join(out, category)
    os.makedirs(folder)
    total = 0
    for name, read in items:
        data = read()
        if not smallest <= len(data) <= largest or total + len(data) > budget:
            continue
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        total += len(data)
    return total


def from_file(path):
    def read():
        with open(path, "rb") as f:
            return f.read()
    return read


def elf_items(folder, recursive):
    paths = [p for p in regular_files(folder, recursive) if is_elf(p)]
    return ((flat_name(p, folder), from_file(p)) for p in spread(paths))


def text_items():
    licences = regular_files("/usr/share/common-licenses")
    copyrights = [p for p in regular_files("/usr/share/doc") if os.path.basename(p) == "copyright"]
    pages = [p for p in regular_files("/usr/share/man/man1", False) if p.endswith(".gz")]
    for p in licences:
        yield "licence_" + os.path.basename(p), from_file(p)
    for p in spread(copyrights):
        yield "copyright_" + os.path.basename(os.path.dirname(p)), from_file(p)
    for p in spread(pages):
        yield "man_" + os.path.basename(p)[:-3], (lambda p=p: gzip.decompress(from_file(p)()))


def png_items():
    paths = [p for folder in ("/usr/share/icons", "/usr/share/pixmaps")
             for p in regular_files(folder) if p.endswith(".png")]
    return ((flat_name(p, "/usr/share"), from_file(p)) for p in spread(paths))


def picture(width, height, seed, noise):
    """Rows of RGB bytes, top row first: soft gradients and a few discs, with
    noise of up to +-noise per byte (0 for flat artwork, more for photos)."""
    rng = random.Random(seed)
    discs = [(rng.randrange(width), rng.randrange(height), rng.randrange(20, height // 3),
              bytes(rng.randrange(256) for _ in range(3))) for _ in range(6)]
    base = [rng.randrange(256) for _ in range(6)]
    rows = []
    for y in range(height):
        row = bytearray(width * 3)
        for c in range(3):
            row[c::3] = bytes((base[c] + x * base[c + 3] // width + y * 160 // height) & 0xFF
                              for x in range(width))
        for cx, cy, r, fill in reversed(discs):  # the first disc lies on top
            if abs(y - cy) < r:
                half = math.isqrt(r * r - (y - cy) ** 2)
                x0, x1 = max(0, cx - half), min(width, cx + half + 1)
                row[x0 * 3:x1 * 3] = fill * (x1 - x0)
        if noise:
            span = 2 * noise + 1
            row = bytearray(min(255, max(0, v + n % span - noise))
                            for v, n in zip(row, rng.randbytes(len(row))))
        rows.append(bytes(row))
    return rows


def bmp_bytes(width, height, seed, noise):
    rows = picture(width, height, seed, noise)
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(rows):  # bottom row first, blue-green-red
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        body += bgr + bytes(stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def ppm_bytes(width, height, seed, noise):
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(picture(width, height, seed, noise))


def generated_items():
    yield "banner.bmp", lambda: bmp_bytes(500, 314, 1, 0)
    yield "wizard.bmp", lambda: bmp_bytes(164, 314, 2, 2)
    yield "background.bmp", lambda: bmp_bytes(800, 600, 3, 3)
    yield "splash.ppm", lambda: ppm_bytes(640, 480, 4, 1)
    yield "screenshot.ppm", lambda: ppm_bytes(800, 600, 5, 0)


totals = {
    "executables": take("executables", elf_items("/usr/bin", False), 12 * MiB, smallest=8192),
    "libraries": take("libraries", elf_items("/usr/lib/x86_64-linux-gnu", False), 14 * MiB, smallest=8192),
    "text": take("text", text_items(), 8 * MiB),
    "icons": take("icons", png_items(), 3 * MiB, smallest=4096),
    "pictures": take("pictures", generated_items(), 6 * MiB),
}
for category, total in totals.items():
    print(f"{category:12} {total / MiB:6.1f} MiB")
print(f"{'corpus':12} {sum(totals.values()) / MiB:6.1f} MiB in {out}")
PY
