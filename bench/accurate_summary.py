#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""The correctly rounded functions against the fast ones, from engine_bench --accurate files.

accurate_summary.py FILE...: one row per function, set and copy of the large-n methods, with
the median, p90, p99 and max of each case's accurate time over its fast time and of each time,
and how many cases the pairs left to the wide evaluation; the processor heads each table.
"""

import sys
from pathlib import Path

ACCURATE_RATIO = 3.0  # median accurate time per case against the fast one's, per function and set


def quantile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def read(path):
    """The header's fields (function, set, copy, processor) and the rows (kind, p, n, x,
    accurate ns, fast ns, wide)."""
    header, rows = {}, []
    for line in Path(path).read_text().splitlines():
        if line.startswith("# function:"):
            for field in line[2:].split("; "):
                key, _, value = field.partition(": ")
                header[key] = value
        elif line and not line.startswith("#"):
            kind, p, n, x, accurate, fast, wide = line.split("\t")
            rows.append((kind, p, int(n), int(x), float(accurate), float(fast), wide == "1"))
    return header, rows


def spread(values, digits):
    return " | ".join(f"{quantile(values, q):.{digits}f}" for q in (0.5, 0.9, 0.99)) + \
        f" | {max(values):.{digits}f}"


def tables(paths):
    """Markdown lines, one table per processor and copy, and the worst median ratio found."""
    groups = {}
    for path in paths:
        header, rows = read(path)
        copy = header["copy"].removesuffix(" (the processor's)")
        groups.setdefault((header["processor"], copy), []).append((header, rows))
    out, worst = [], None
    for (processor, copy), files in groups.items():
        out.append(f"{processor}, the {copy} copy of the large-n methods: per case, the median "
                   "of 7 alternating rounds of each.\n")
        out.append("| function | set | cases | ratio: median | p90 | p99 | max "
                   "| accurate ns: median | p90 | p99 | max | fast ns: median | p90 | p99 | max "
                   "| wide |")
        out.append("|---|---|---:|" + "---:|" * 12 + "---:|")
        for header, rows in files:
            ratios = [row[4] / row[5] for row in rows]
            median = quantile(ratios, 0.5)
            if worst is None or median > worst[0]:
                worst = (median, f"{header['function']} on {header['set']}, {copy}")
            wide = sum(1 for row in rows if row[6])
            out.append(f"| {header['function']} | {header['set']} | {len(rows)} "
                       f"| {spread(ratios, 2)} | {spread([r[4] for r in rows], 0)} "
                       f"| {spread([r[5] for r in rows], 0)} | {wide} |")
        out.append("")
    return out, worst


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    out, worst = tables(sys.argv[1:])
    print("\n".join(out))
    if worst:
        print(f"worst median ratio: {worst[0]:.2f} ({worst[1]}); budget {ACCURATE_RATIO}")


if __name__ == "__main__":
    main()
