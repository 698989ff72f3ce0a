#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""Turns the results of bench/run.sh into the chart data and the figures of the docs page.

summarize.py RESULTS_DIR [--docs PAGE]: reads engine.json (Google Benchmark), random.tsv and
grid.tsv (engine_bench --random-set, --grid-set), accurate/*.tsv (engine_bench --accurate),
callgrind/ (engine_count dumps), console.json,
window.json (if present) and meta.json from RESULTS_DIR;
writes engine-time.dat and summary.md there, and with --docs replaces the part of PAGE
between the results markers with summary.md.
"""

import argparse
import json
import re
import sys
from pathlib import Path

import accurate_summary

BEGIN = "<!-- results: written by bench/run.sh -->"
END = "<!-- end of results -->"
ENGINE_RATIO = 1.5          # n >= 1030: this engine against the bare Boost pair, in time
PEER_RATIO = 1.0            # n >= 1030: this engine against R's pbinom pair, every grid case
RANDOM_RATIO = 1.0          # the random set: every case against R's pair (after a re-run)
RANDOM_TOTAL = 0.5          # the random set: its whole time against R's pair's
CONSOLE_PEER_RATIO = 1.0    # requests per second against R's pbinom loop: no slower
DISPATCH = 16               # n <= 1029: instructions beyond the direct sums (the n test, a call)
SUMS_RATIO = 0.1            # n = 500 ... 1029: the direct sums against their plain loops, in time
CONSOLE_RATIO = 0.5         # requests per second against the bare loop
WINDOW_RATIO = 1.3          # start-up and peak memory against the bare QDialog
FRAME_MS = 16.0             # click to painted report
PASTE_MS = 500.0            # a 1 MB paste without a break point, and the Calc after it
MAX_DIRECT_N = 1029


def duration(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"


def engine_medians(path):
    data = json.loads(path.read_text())
    medians, cvs, cases = {}, {}, {}
    repetitions = data["benchmarks"][0]["repetitions"]
    for b in data["benchmarks"]:
        name = b["run_name"]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        if b.get("aggregate_name") == "median":
            medians[name] = b["cpu_time"] * scale
            method, case = name.split("/", 1)
            fields = re.fullmatch(r"n:(\d+)/p:(.+)/x:(.+)", case)
            cases[case] = (int(fields[1]), fields[2], fields[3], int(b["x"]))
        elif b.get("aggregate_name") == "cv":
            cvs[name] = b["cpu_time"]
    return repetitions, medians, cvs, cases


def callgrind_counts(folder):
    counts = {}
    for dump in folder.glob("*.out.*"):
        text = dump.read_text()
        trigger = re.search(r"^desc: Trigger: Client Request: (.+)$", text, re.M)
        total = re.search(r"^summary: (\d+)$", text, re.M)
        if trigger and total:
            counts[trigger.group(1)] = int(total.group(1))
    return counts


def yes(ok):
    return "pass" if ok else "**FAIL**"


P_ORDER = {"0.5": 0, "0.3": 1, "1/3": 2, "0.01": 3, "1e-6": 4, "1-1e-6": 5}
X_ORDER = {name: i for i, name in enumerate(
    ("mean", "mean-1", "mean+1", "-3sd", "+3sd", "-10sd", "+10sd", "0", "1", "n-1", "tail"))}
METHODS = ("engine", "boost", "r", "sums")
GRID_N = {1030, 10 ** 4, 10 ** 5, 10 ** 6, 10 ** 7, 10 ** 8, 10 ** 9, 2147483647}


def read_timings(path):
    """The cases timed in turn against R's pair (engine_bench --random-set or --grid-set): kind,
    p, n, x, the two times, the ratio and the better of it and its re-run's."""
    rows = []
    for line in path.read_text().splitlines():
        if line.startswith("#"):
            continue
        kind, p, n, x, engine, r, engine2, r2 = line.split("\t")
        first = float(engine) / float(r)
        again = float(engine2) / float(r2) if float(r2) > 0 else first
        rows.append((kind, p, int(n), int(x), float(engine), float(r), first, min(first, again)))
    return rows


def timing_row(label, rows):
    """One row of the table of cases timed in turn against R's pair (read_timings)."""
    values = [row[6] for row in rows]
    return (f"| {label} | {quantile(values, 0.5):.2f} | {quantile(values, 0.9):.2f} "
            f"| {quantile(values, 0.99):.2f} | {max(values):.2f} "
            f"| {sum(1 for v in values if v > RANDOM_RATIO)} "
            f"| {sum(1 for row in rows if row[7] > RANDOM_RATIO)} "
            f"| {sum(row[4] for row in rows) / sum(row[5] for row in rows):.2f} |")


def engine_section(results, grid, out, budgets):
    repetitions, med, cv, cases = engine_medians(results / "engine.json")
    counts = callgrind_counts(results / "callgrind")
    # The grid's cases timed in turn against R's pair (read_timings), after a re-run where above
    # it: the budget is judged on these where they are there, as on the random set.
    turns = {(n, p, kind): settled for kind, p, n, _, _, _, _, settled in grid}
    # The direct sums' own cases (direct_sums_section) have no engine column.
    order = sorted((c for c in cases if f"engine/{c}" in med),
                   key=lambda c: (P_ORDER[cases[c][1]], cases[c][0], X_ORDER[cases[c][2]]))

    with open(results / "engine-time.dat", "w") as dat:
        # Blocks for gnuplot's index: 0-3 engine, Boost, R, sums at p = 0.5 and x at the mean;
        # 4-7 the same methods on every case; 8 below.
        for selected in (True, False):
            for method in METHODS:
                dat.write(f"# {method} {'p=0.5 x=mean' if selected else 'all cases'}\n")
                for case in order:
                    n, p, xname, _ = cases[case]
                    if selected and (p != "0.5" or xname != "mean"):
                        continue
                    if f"{method}/{case}" in med:
                        dat.write(f"{n} {med[f'{method}/{case}']:.6g}\n")
                dat.write("\n\n")
        # 8: the sums at p = 0.5 and x at the mean carried on from their largest n as n^2.
        sums = [(cases[c][0], med[f"sums/{c}"]) for c in order if f"sums/{c}" in med
                and cases[c][1] == "0.5" and cases[c][2] == "mean"]
        n0, t0 = max(sums)
        dat.write("# sums extrapolated as n^2\n")
        for n in (n0, 10 ** 6, 10 ** 8, 2147483647):
            dat.write(f"{n} {t0 * (n / n0) ** 2:.6g}\n")

    # Every case in full, for the results folder.
    full = ["| n | p | x | this engine | bare Boost pair | R's pbinom pair | direct sums "
            "| engine / R | engine / Boost | instructions: engine, R |",
            "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    worst_peer, worst_boost, worst_small, worst_small_time = None, None, None, None
    groups = {}  # (n, p) -> [(ratio to R, case)]
    small_rows = []
    for case in order:
        n, p, xname, x = cases[case]
        e, b, r, s = (med.get(f"{m}/{case}") for m in METHODS)
        ie, ib, ir, is_ = (counts.get(f"{m}/{case}") for m in METHODS)
        spread = cv.get(f"engine/{case}", 0)
        full.append(f"| {n} | {p} | {x} ({xname}) | {duration(e)} ± {spread:.0%} | {duration(b)} "
                    f"| {duration(r)} | {duration(s) if s else '–'} | {e / r:.2f} | {e / b:.2f} "
                    f"| {ie if ie else '–'}, {ir if ir else '–'} |")
        if n > MAX_DIRECT_N:
            if worst_boost is None or e / b > worst_boost[0]:
                worst_boost = (e / b, case)
            if n in GRID_N:
                ratio = turns.get((n, p, xname), e / r)
                if worst_peer is None or ratio > worst_peer[0]:
                    worst_peer = (ratio, case)
                groups.setdefault((n, p), []).append((ratio, xname, x, case))
        else:
            extra = ie - is_ if ie and is_ else None
            if worst_small is None or (extra if extra is not None else 1e99) > worst_small[0]:
                worst_small = (extra if extra is not None else 1e99, case)
            if worst_small_time is None or e / s > worst_small_time[0]:
                worst_small_time = (e / s, case)
            ok = extra is not None and extra <= DISPATCH
            small_rows.append(f"| {n} | {p} | {x} ({xname}) | {duration(e)} ± {spread:.0%} "
                              f"| {duration(s)} | {duration(r)} | {e / s:.2f} "
                              f"| {'–' if extra is None else f'{extra:+d}'} | {yes(ok)} |")
    (results / "engine-cases.md").write_text("\n".join(full) + "\n")

    budgets.append(("Engine, n ≥ 1030: time against R's pbinom pair, worst case of the grid"
                    + (" (after a re-run)" if turns else ""),
                    f"{worst_peer[0]:.2f}× ({worst_peer[1]})", f"≤ {PEER_RATIO}×",
                    yes(worst_peer[0] <= PEER_RATIO)))
    budgets.append(("Engine, n ≥ 1030: time against the bare Boost pair, worst case",
                    f"{worst_boost[0]:.2f}× ({worst_boost[1]})", f"≤ {ENGINE_RATIO}×",
                    yes(worst_boost[0] <= ENGINE_RATIO)))
    budgets.append(("Engine, n ≤ 1029: instructions beyond the direct sums, worst case",
                    f"{worst_small[0]:+.0f} ({worst_small[1]}); in time at most "
                    f"{worst_small_time[0]:.2f}× (noise)",
                    f"no slower: ≤ {DISPATCH} instructions, the dispatch",
                    yes(worst_small[0] <= DISPATCH)))

    out.append("### Engine\n")
    out.append(f"Both tails per call, median CPU time of {repetitions} repetitions in random "
               "interleaved order (± the coefficient of variation of this engine's time). For "
               "n ≥ 1030 each row is one (n, p) of the grid: x at the mean, one either side, "
               "3 and 10 standard deviations either side, 0, 1 and n − 1 (clamped to 0 … n, "
               "repeats left out); it shows the three pairs at the mean and the worst ratio to "
               "R's pair over the row's x"
               + (", each case timed in turn against R's pair as the random set below is, and "
                  "again where it was above it (the better of the two counts)" if turns else "")
               + ". Every case is in `engine-cases.md` in the results "
               "folder. For n ≤ 1029 the floor is the direct sums, and instruction counts come "
               "from callgrind (`engine_count`, one call each).\n")
    out.append("![Engine time against n](engine-time.png)\n")
    out.append("| n | p | this engine at the mean | bare Boost pair | R's pbinom pair "
               "| worst engine / R (x) | budget |")
    out.append("|---:|---|---:|---:|---:|---:|---|")
    for (n, p), rows in sorted(groups.items(), key=lambda g: (P_ORDER[g[0][1]], g[0][0])):
        mean_case = next(c for _, xname, _, c in rows if xname == "mean")
        ratio, xname, x, _ = max(rows)
        out.append(f"| {n} | {p} | {duration(med['engine/' + mean_case])} "
                   f"| {duration(med['boost/' + mean_case])} | {duration(med['r/' + mean_case])} "
                   f"| {ratio:.2f} (x = {x}, {xname}) | {yes(ratio <= PEER_RATIO)} |")
    out.append("")
    out.append("| n | p | x | this engine | direct sums | R's pbinom pair | engine / sums "
               "| instructions, engine − sums | budget |")
    out.append("|---:|---|---:|---:|---:|---:|---:|---:|---|")
    out.extend(small_rows)
    out.append("")


def quantile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def random_section(results, grid, out, budgets):
    """The random set off the grid: each case's ratio to R's pair, and its re-run where the
    first measurement was above R's time (the better of the two counts)."""
    path = results / "random.tsv"
    if not path.exists():
        return
    rows = read_timings(path)
    whole = sum(row[4] for row in rows) / sum(row[5] for row in rows)
    worst = max(rows, key=lambda row: row[7])
    where = f"p = {worst[1]}, n = {worst[2]}, x = {worst[3]}, {worst[0]}"
    budgets.append(("Engine, random set of n ≥ 1030: time against R's pbinom pair, worst case "
                    "(after a re-run)", f"{worst[7]:.2f}× ({where})", f"≤ {RANDOM_RATIO}×",
                    yes(worst[7] <= RANDOM_RATIO)))
    budgets.append(("Engine, random set: whole time against R's pbinom pair", f"{whole:.2f}×",
                    f"≤ {RANDOM_TOTAL}×", yes(whole <= RANDOM_TOTAL)))
    out.append("### Engine off the grid\n")
    out.append(f"{len(rows)} cases of `bench::RandomCases` (fixed seed; n log-uniform from 1030 "
               "to 2^31 − 1, five kinds of x), each timed in turn against R's pair, median of 7 "
               "alternating rounds of about 20 µs each; a case above R's time is timed again "
               "with 15 rounds.\n")
    out.append("| cases | median | p90 | p99 | max | above R | above R after the re-run "
               "| whole set |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|")
    out.append(timing_row(f"all {len(rows)}", rows))
    # The grid beside it, timed the same way where grid.tsv is there, else from the Google
    # Benchmark medians.
    if grid:
        out.append(timing_row(f"the grid ({len(grid)})", grid))
    else:
        _, med, _, cases = engine_medians(results / "engine.json")
        medians = [(med[f"engine/{c}"], med[f"r/{c}"]) for c, (n, *_) in cases.items()
                   if n > MAX_DIRECT_N and f"engine/{c}" in med and f"r/{c}" in med]
        if medians:
            values = [e / r for e, r in medians]
            above_grid = sum(1 for v in values if v > RANDOM_RATIO)
            out.append(f"| the grid ({len(medians)}) | {quantile(values, 0.5):.2f} "
                       f"| {quantile(values, 0.9):.2f} | {quantile(values, 0.99):.2f} "
                       f"| {max(values):.2f} | {above_grid} | – "
                       f"| {sum(e for e, _ in medians) / sum(r for _, r in medians):.2f} |")
    for kind in dict.fromkeys(row[0] for row in rows):
        part = [row for row in rows if row[0] == kind]
        out.append(timing_row(f"{kind} ({len(part)})", part))
    out.append("")


def accurate_section(results, out, budgets):
    """The correctly rounded functions against the fast ones, case by case (accurate_summary)."""
    paths = sorted((results / "accurate").glob("*.tsv"))
    if not paths:
        return
    tables, worst = accurate_summary.tables(paths)
    budgets.append(("Engine, correctly rounded functions: median time per case against the "
                    "fast function's, worst function, set and copy", f"{worst[0]:.2f}× ({worst[1]})",
                    f"≤ {accurate_summary.ACCURATE_RATIO}×",
                    yes(worst[0] <= accurate_summary.ACCURATE_RATIO)))
    out.append("### Correctly rounded functions\n")
    out.append("Each function of the correctly rounded path against its fast counterpart "
               "(`engine_bench --accurate`) on the random set with its small means and on the "
               "typed set, in each copy of the large-n methods; the ratio is each case's "
               "accurate time over its fast time; wide counts the cases the pairs left to the "
               "256-bit evaluation.\n")
    out.extend(tables)


def direct_sums_section(results, out, budgets):
    _, med, cv, cases = engine_medians(results / "engine.json")
    paths = sorted({name.split("/", 1)[0] for name in med if name.startswith("sums-")})
    rows = [f"| n | p | x | plain loops | direct sums | ratio | "
            + "".join(f"{path.removeprefix('sums-')} | ratio | " for path in paths)
            + "the exps alone | ratio | budget |",
            "|---:|---|---:|---:|---:|---:|" + "---:|---:|" * (len(paths) + 1) + "---|"]
    worst = None
    for case in sorted((c for c in cases if f"plain/{c}" in med),
                       key=lambda c: (cases[c][1], cases[c][0], cases[c][3])):
        n, p, xname, x = cases[case]
        plain, sums = med[f"plain/{case}"], med[f"sums/{case}"]
        ratio = sums / plain
        if worst is None or ratio > worst[0]:
            worst = (ratio, case)
        others = "".join(f"{duration(med[f'{path}/{case}'])} | {med[f'{path}/{case}'] / plain:.3f} | "
                         for path in paths)
        exps = med.get(f"exps/{case}")
        floor = f"{duration(exps)} | {exps / plain:.3f} | " if exps else "– | – | "
        rows.append(f"| {n} | {p} | {x} ({xname}) | {duration(plain)} "
                    f"| {duration(sums)} ± {cv.get(f'sums/{case}', 0):.0%} | {ratio:.3f} | {others}"
                    f"{floor}{yes(ratio <= SUMS_RATIO)} |")
    budgets.append(("Direct sums, n = 500 … 1029: time against their plain loops, worst case",
                    f"{worst[0]:.3f}× ({worst[1]})", f"≤ {SUMS_RATIO}×",
                    yes(worst[0] <= SUMS_RATIO)))
    out.append("### Direct sums\n")
    out.append("Both tails per call, median CPU time, against the plain loops of ProbPattern × "
               "Combi whose bits they reproduce; the direct sums take the widest vector path "
               "the processor has, and the narrower paths are shown beside them. The exps alone are "
               "the exponentials both tails need, one per term, which the platform's exp sets; "
               "where p^k (1 − p)^(n − k) is subnormal (n above about 1020 at p = 0.5) each "
               "takes the processor's slow path.\n")
    out.extend(rows)
    out.append("")


def console_section(results, out, budgets):
    data = json.loads((results / "console.json").read_text())
    big, small = data["large_n"], data["small_n"]
    out.append("### Console\n")
    out.append("Requests per second through one process over the whole file, median of "
               f"{len(big['pellmora-calc']['runs'])} runs, the programs alternating; "
               "the two write the same reports (checked before timing).\n")
    out.append("| lines | pellmora-calc | floor | ratio |")
    out.append("|---|---:|---:|---:|")
    calc, bare = big["pellmora-calc"], big["bare"]
    out.append(f"| {calc['lines']:,} with n from 1030 to 2^31 − 1 "
               f"| {calc['rate_per_s']:,.0f}/s | bare Boost loop: {bare['rate_per_s']:,.0f}/s "
               f"| {data['ratio']:.2f} |")
    near = data["near_mean"]
    out.append(f"| {near['pellmora-calc']['lines']:,} with n from 10^6 to 2^31 − 1, x within two "
               f"standard deviations of the mean | {near['pellmora-calc']['rate_per_s']:,.0f}/s "
               f"| R's pbinom loop: {near['bare-r']['rate_per_s']:,.0f}/s | {data['ratio_r']:.2f} |")
    near17 = data.get("near_mean_digits17")
    if near17:
        out.append(f"| the same lines with --digits 17 (the loop prints %.17g) "
                   f"| {near17['pellmora-calc']['rate_per_s']:,.0f}/s "
                   f"| R's pbinom loop: {near17['bare-r']['rate_per_s']:,.0f}/s "
                   f"| {data['ratio_r_digits17']:.2f} |")
    out.append(f"| {small['pellmora-calc']['lines']:,} with n from 1 to 1029 (the direct sums) "
               f"| {small['pellmora-calc']['rate_per_s']:,.0f}/s | – | – |")
    out.append("")
    budgets.append(("Console, n ≥ 1030: requests per second against the bare loop",
                    f"{data['ratio']:.2f}×", f"≥ {CONSOLE_RATIO}×",
                    yes(data["ratio"] >= CONSOLE_RATIO)))
    budgets.append(("Console, n ≥ 10^6 near the mean: requests per second against R's loop",
                    f"{data['ratio_r']:.2f}×", f"≥ {CONSOLE_PEER_RATIO}×",
                    yes(data["ratio_r"] >= CONSOLE_PEER_RATIO)))
    if near17:
        budgets.append(("Console, the same with --digits 17: against R's loop with %.17g",
                        f"{data['ratio_r_digits17']:.2f}×", f"≥ {CONSOLE_PEER_RATIO}×",
                        yes(data["ratio_r_digits17"] >= CONSOLE_PEER_RATIO)))


def window_section(results, out, budgets):
    path = results / "window.json"
    if not path.exists():
        out.append("### Window\n\nNot measured in this run (no window program built).\n")
        return
    data = json.loads(path.read_text())
    w, b = data["pellmora"], data["bare"]
    runs = len(w["mapped_ms"])
    start = w["mapped_median_ms"] / b["mapped_median_ms"]
    rss = w["maxrss_median_kib"] / b["maxrss_median_kib"]
    out.append("### Window\n")
    out.append(f"Medians of {runs} runs on Xvfb, the programs alternating. Start-up is "
               "from the fork to the MapNotify of the first top-level window; peak memory is "
               "the process's peak resident set one second after the map; the click is timed "
               "inside the process, from the mouse press on Calc to the end of the first "
               "repaint of the log after it, flushed to the X server (p = 0.5, n = 2147483647, "
               "x = 1073741823). The bare dialog for the click has a button and a log; the "
               "one with two labels (\"p = \" and the Japanese status text, default font) is "
               "no floor but shows what drawing any text costs.\n")
    t = data["bare_text"]

    def row(label, key, show):
        other = f"{show(t[key])} ({t[key] / b[key]:.2f})" if key in t else "–"
        out.append(f"| {label} | {show(w[key])} | {show(b[key])} | {w[key] / b[key]:.2f} "
                   f"| {other} |")

    def ms(v):
        return f"{v:.1f} ms"

    out.append("| | pellmora | bare QDialog | ratio | bare QDialog with two labels |")
    out.append("|---|---:|---:|---:|---:|")
    row("start-up to mapped", "mapped_median_ms", ms)
    row("CPU time used by then", "cpu_median_ms", ms)
    row("peak resident memory", "maxrss_median_kib", lambda v: f"{v / 1024:.1f} MiB")
    row("first click to painted report", "first_click_median_ms", lambda v: f"{v:.2f} ms")
    out.append(f"| later clicks to painted report, median (max) "
               f"| {w['later_click_median_ms']:.2f} ({w['later_click_max_ms']:.1f}) ms "
               f"| {b['later_click_median_ms']:.2f} ({b['later_click_max_ms']:.1f}) ms "
               f"| {w['later_click_median_ms'] / b['later_click_median_ms']:.2f} | – |")
    out.append("")
    pastes = data.get("paste", {})
    if pastes:
        out.append("A paste is one line of digits without a break point, pasted with Ctrl+V "
                   "into the empty log and timed to the end of the repaint that shows it; then "
                   "one Calc is timed as above.\n")
        out.append("| pasted | paste to painted, median | Calc after it, median | runs |")
        out.append("|---:|---:|---:|---:|")
        for size, r in sorted(pastes.items(), key=lambda item: int(item[0])):
            bytes_ = int(size)
            shown = f"{bytes_ / 1e6:g} MB" if bytes_ >= 1_000_000 else f"{bytes_ / 1000:g} kB"
            out.append(f"| {shown} | {r['paste_median_ms']:.1f} ms "
                       f"| {r['calc_median_ms']:.1f} ms | {len(r['paste_ms'])} |")
        out.append("")
    budgets.append(("Window start-up against the bare QDialog", f"{start:.3f}×",
                    f"≤ {WINDOW_RATIO}×", yes(start <= WINDOW_RATIO)))
    budgets.append(("Window peak memory against the bare QDialog", f"{rss:.3f}×",
                    f"≤ {WINDOW_RATIO}×", yes(rss <= WINDOW_RATIO)))
    worst = max(w["first_click_median_ms"], w["later_click_median_ms"])
    budgets.append(("Click to painted report (median; first and later clicks)",
                    f"{w['first_click_median_ms']:.1f} ms first, "
                    f"{w['later_click_median_ms']:.1f} ms later", f"< {FRAME_MS:.0f} ms",
                    yes(worst < FRAME_MS)))
    if "1000000" in pastes:
        r = pastes["1000000"]
        worst = max(r["paste_median_ms"], r["calc_median_ms"])
        budgets.append(("1 MB paste without a break point, and the Calc after it (median)",
                        f"{r['paste_median_ms']:.0f} ms paste, {r['calc_median_ms']:.0f} ms Calc",
                        f"< {PASTE_MS:.0f} ms", yes(worst < PASTE_MS)))


def pinning(meta):
    core = meta.get("pinned", "no")
    return "not pinned to a core" if core == "no" else f"pinned to core {core} (taskset)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", type=Path)
    parser.add_argument("--docs", type=Path)
    args = parser.parse_args()

    meta = json.loads((args.results / "meta.json").read_text())
    sections, budgets = [], []
    grid_path = args.results / "grid.tsv"
    grid = read_timings(grid_path) if grid_path.exists() else []
    engine_section(args.results, grid, sections, budgets)
    random_section(args.results, grid, sections, budgets)
    accurate_section(args.results, sections, budgets)
    direct_sums_section(args.results, sections, budgets)
    console_section(args.results, sections, budgets)
    window_section(args.results, sections, budgets)

    out = [BEGIN, "",
           f"Run of {meta['date']} at commit `{meta['commit']}`: {meta['cpu']}, "
           f"{meta['cores']} cores, {meta['compiler']}, build type {meta['build_type']}, "
           f"engine and console {pinning(meta)}. "
           f"Load average {meta['load_before']} before the run and {meta['load_after']} after "
           "it (the machine is shared with other work).", "",
           "### Budgets", "", "| budget | measured | limit | result |", "|---|---|---|---|"]
    out += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in budgets]
    out.append("")
    out += sections
    out.append(END)
    summary = "\n".join(out) + "\n"
    (args.results / "summary.md").write_text(summary)
    if args.docs:
        page = args.docs.read_text()
        start, end = page.index(BEGIN), page.index(END) + len(END) + 1
        args.docs.write_text(page[:start] + summary + page[end:])
    for a, b, c, d in budgets:
        print(f"{d:9} {a}: {b} (limit {c})")
    return 0 if all(d == "pass" for *_, d in budgets) else 3


if __name__ == "__main__":
    sys.exit(main())
