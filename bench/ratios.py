"""Pairs benchmarks named Ours/<work> and Theirs/<work> and prints throughput ratios;
an Ours/<work> without a pair prints its own throughput only."""
import json
import sys

results = json.load(open(sys.argv[1]))["benchmarks"]
speed = {}
for b in results:
    side, _, work = b["name"].partition("/")
    speed.setdefault(work, {})[side] = b.get("bytes_per_second", 0)

print(f"{'work':40} {'ours MB/s':>10} {'theirs MB/s':>12} {'ratio':>7}")
for work, sides in sorted(speed.items()):
    ours, theirs = sides.get("Ours"), sides.get("Theirs")
    if ours and "Theirs" not in sides:
        print(f"{work:40} {ours / 1e6:10.1f} {'-':>12} {'-':>7}")
        continue
    if not ours or not theirs:
        continue
    print(f"{work:40} {ours / 1e6:10.1f} {theirs / 1e6:12.1f} {ours / theirs:7.2f}")
