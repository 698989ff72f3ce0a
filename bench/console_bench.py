#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""Console throughput: request lines through pellmora-calc and through the bare loops.

Two floors: the bare Boost loop on lines with n from 1030 up, and R's pbinom loop on lines
with n from 10^6 to 2^31 - 1 and x within two standard deviations of the mean, in the
default form and with --digits 17 (the loop then prints with %.17g). The programs
get the same lines and must write the same reports (the tails to within one
unit in the last decimal); each timed run is one process over the whole file, the two
alternating so that a change in machine load hits both. Writes a JSON summary.
--smoke: few lines, one run, no timing worth reading.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from bench_common import parse_args, write_summary

HERE = Path(__file__).resolve().parent
N_MAX = 2147483647


def make_lines(path, count, n_min, n_max, seed, width=1.0):
    with open(path, "w") as out:
        subprocess.run([sys.executable, str(HERE / "console_lines.py"), str(count), str(n_min),
                        str(n_max), str(seed), str(width)], stdout=out, check=True)


def run(command, lines, env, capture=False):
    with open(lines, "rb") as stdin:
        start = time.perf_counter()
        done = subprocess.run(command, stdin=stdin, env=env, check=False,
                              stdout=subprocess.PIPE if capture else subprocess.DEVNULL)
        seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode} on {lines}")
    return seconds, done.stdout


def same_reports(a, b):
    """Equal line by line, except that the tails may differ by one unit in the last decimal."""
    a_lines, b_lines = a.decode().split("\n"), b.decode().split("\n")
    if len(a_lines) != len(b_lines):
        return False
    for line_a, line_b in zip(a_lines, b_lines):
        if line_a == line_b:
            continue
        head_a, _, value_a = line_a.rpartition(" = ")
        head_b, _, value_b = line_b.rpartition(" = ")
        if not head_a.startswith("Prob(") or head_a != head_b:
            return False
        if abs(float(value_a) - float(value_b)) > 1.5e-7:
            return False
    return True


def measure(programs, lines, count, runs, env):
    """programs: {name: command}; a command is a path or a list of the path and its options."""
    programs = {name: [c] if isinstance(c, str) else c for name, c in programs.items()}
    outputs = {name: run(path, lines, env, capture=True)[1] for name, path in programs.items()}
    first_name, first = next(iter(outputs.items()))
    for name, text in outputs.items():
        got = text.count(b"\n")
        if got != 5 * count:
            sys.exit(f"{name}: expected {5 * count} report lines, got {got}")
        if not same_reports(text, first):
            sys.exit(f"{name} and {first_name} write different reports for {lines}")
    times = {name: [] for name in programs}
    for _ in range(runs):
        for name, path in programs.items():
            times[name].append(run(path, lines, env)[0])
    return {name: {"lines": count, "runs": t, "median_s": statistics.median(t),
                   "rate_per_s": count / statistics.median(t)} for name, t in times.items()}


def main():
    args = parse_args(__doc__, {"calc": "pellmora-calc", "bare": "bare_calc",
                                "bare-r": "bare_r_calc"}, runs=7)

    large, small, runs = (100000, 10000, args.runs) if not args.smoke else (200, 50, 1)
    env = dict(os.environ, LC_ALL="C")
    with tempfile.TemporaryDirectory() as tmp:
        large_lines = Path(tmp) / "large.txt"
        small_lines = Path(tmp) / "small.txt"
        near_lines = Path(tmp) / "near.txt"
        make_lines(large_lines, large, 1030, N_MAX, 5)
        make_lines(small_lines, small, 1, 1029, 6)
        make_lines(near_lines, large, 10 ** 6, N_MAX, 7, 2.0)
        result = {
            "large_n": measure({"pellmora-calc": args.calc, "bare": args.bare}, large_lines,
                               large, runs, env),
            "near_mean": measure({"pellmora-calc": args.calc, "bare-r": args.bare_r}, near_lines,
                                 large, runs, env),
            "near_mean_digits17": measure({"pellmora-calc": [args.calc, "--digits", "17"],
                                           "bare-r": [args.bare_r, "--digits", "17"]},
                                          near_lines, large, runs, env),
            "small_n": measure({"pellmora-calc": args.calc}, small_lines, small, runs, env),
        }
    result["ratio"] = (result["large_n"]["pellmora-calc"]["rate_per_s"] /
                       result["large_n"]["bare"]["rate_per_s"])
    result["ratio_r"] = (result["near_mean"]["pellmora-calc"]["rate_per_s"] /
                         result["near_mean"]["bare-r"]["rate_per_s"])
    result["ratio_r_digits17"] = (result["near_mean_digits17"]["pellmora-calc"]["rate_per_s"] /
                                  result["near_mean_digits17"]["bare-r"]["rate_per_s"])
    write_summary(args.out, result)
    for group in ("large_n", "near_mean", "near_mean_digits17", "small_n"):
        for name, r in result[group].items():
            print(f"{group:18} {name:14} {r['rate_per_s']:12.0f} requests/s "
                  f"(median of {len(r['runs'])} runs over {r['lines']} lines)")
    print(f"pellmora-calc / bare at n >= 1030: {result['ratio']:.3f}")
    print(f"pellmora-calc / R's loop at n >= 10^6 near the mean: {result['ratio_r']:.3f}")
    print(f"the same with --digits 17: {result['ratio_r_digits17']:.3f}")


if __name__ == "__main__":
    main()
