#!/usr/bin/env python3
"""Prints one table from Google Benchmark JSON files written by bench/run.sh:
every benchmark that carries a paired baseline (counters x, x_min, x_max,
ours_ms, base_ms, target), one row each."""
import json
import re
import sys


def rows(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    m = re.search(r"-(\d+)\.json$", path)
    size = int(m.group(1)) if m else 0
    folder = "" if size == 0 else (f"{size // 1000000}M" if size % 1000000 == 0 else f"{size // 1000}k")
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or ("x" not in b and not b.get("error_occurred")):
            continue
        name = b["name"].split("/iterations:")[0].split("/manual_time")[0]
        target = b.get("target", 0)
        met = "—" if not target else ("yes" if 0 < b.get("x", 0) <= target else "NO")
        yield (name + (f" @{folder}" if folder else ""), b.get("ours_ms", 0), b.get("base_ms", 0), b.get("x", 0),
               b.get("x_min", 0), b.get("x_max", 0), f"≤ {target:g}×" if target else "—", met,
               b.get("error_message", ""))


def ms(v):
    return f"{v:,.0f} ms" if v >= 100 else (f"{v:.1f} ms" if v >= 10 else f"{v:.3g} ms")


def order(path):
    m = re.search(r"([^/]*)-(\d+)\.json$", path)
    return (m.group(1), int(m.group(2))) if m else (path, 0)


def main():
    table = [r for p in sorted(sys.argv[1:], key=order) for r in rows(p)]
    head = ("benchmark", "ours", "baseline", "ratio (median)", "min–max", "target", "met")
    lines = [head] + [(n, ms(o), ms(b), f"{x:.2f}×", f"{lo:.2f}–{hi:.2f}", t, m)
                      for n, o, b, x, lo, hi, t, m, _ in table]
    widths = [max(len(str(l[i])) for l in lines) for i in range(len(head))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for l in lines[1:]:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(l, widths)) + " |")
    for n, *_, err in table:
        if err:
            print(f"{n}: {err}")


if __name__ == "__main__":
    main()
