#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""Window start-up, peak memory and Calc click time, beside a bare QDialog; paste time.

Runs on its own Xvfb display, started by scripts/lib.sh with-xvfb (exit status 77 without
Xvfb). Start-up and memory come from window_launch (fork to the MapNotify of the first
top-level window; peak RSS of the process), the two programs alternating run by run; the
click time from window_click, one process per run; the paste time, of one line of digits
without a break point and of the Calc after it, from window_click --paste, five processes
for each size. Writes a JSON summary.
--smoke: one short run of each, no timing worth reading.
"""

import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

from bench_common import parse_args, write_summary

LIB = str(Path(__file__).resolve().parent.parent / "scripts" / "lib.sh")


def run_on_private_display():
    """Runs this script again on a private Xvfb of scripts/lib.sh, unless it runs on one."""
    display = os.environ.get("PELLMORA_PRIVATE_DISPLAY")
    if display and display == os.environ.get("DISPLAY"):
        return
    os.execv(LIB, [LIB, "with-xvfb", "--screen", "1280x1024x24", sys.executable,
                   str(Path(__file__).resolve()), *sys.argv[1:]])


def run_json(command, env):
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, text=True, timeout=300)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode}")
    return json.loads(done.stdout)


def main():
    args = parse_args(__doc__, {"window": "the pellmora window program", "bare": "bare_dialog",
                                "launch": "window_launch", "click": "window_click"}, runs=25)
    run_on_private_display()

    runs, warmups, settle_ms, clicks = (1, 0, 200, 2) if args.smoke else (args.runs, 2, 1000, 20)
    paste_runs, paste_sizes = (1, [20_000]) if args.smoke else (5, [200_000, 1_000_000])
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    # bare_text is no floor: it shows what drawing any text costs a bare dialog.
    programs = {"pellmora": [args.window], "bare": [args.bare], "bare_text": [args.bare, "--text"]}
    clickers = {"pellmora": [args.click], "bare": [args.click, "--bare"]}
    launches = {name: [] for name in programs}
    for i in range(warmups + runs):
        for name, command in programs.items():
            result = run_json([args.launch, "--settle", str(settle_ms)] + command, env)
            if i >= warmups:
                launches[name].append(result)
    click_runs = {name: [] for name in clickers}
    for _ in range(runs):
        for name, command in clickers.items():
            result = run_json(command + ["--clicks", str(clicks)], env)
            click_runs[name].append(result["click_ms"])
    pastes = {size: [] for size in paste_sizes}
    for _ in range(paste_runs):
        for size in paste_sizes:
            pastes[size].append(run_json([args.click, "--paste", str(size)], env))

    result = {}
    for name in programs:
        mapped = [r["mapped_ms"] for r in launches[name]]
        cpu = [r["cpu_ms"] for r in launches[name]]
        rss = [r["maxrss_kib"] for r in launches[name]]
        result[name] = {"mapped_ms": mapped, "mapped_median_ms": statistics.median(mapped),
                        "cpu_ms": cpu, "cpu_median_ms": statistics.median(cpu),
                        "maxrss_kib": rss, "maxrss_median_kib": statistics.median(rss)}
    for name in clickers:
        first = [c[0] for c in click_runs[name]]
        later = [t for c in click_runs[name] for t in c[1:]]
        result[name].update({
            "first_click_ms": first, "first_click_median_ms": statistics.median(first),
            "later_click_median_ms": statistics.median(later) if later else None,
            "later_click_max_ms": max(later) if later else None,
        })
    result["paste"] = {}
    for size, samples in pastes.items():
        paste = [r["paste_ms"] for r in samples]
        calc = [r["calc_after_paste_ms"] for r in samples]
        result["paste"][str(size)] = {
            "paste_ms": paste, "paste_median_ms": statistics.median(paste),
            "calc_ms": calc, "calc_median_ms": statistics.median(calc)}
    write_summary(args.out, result)
    for size, r in result["paste"].items():
        print(f"paste of {int(size) / 1000:g} kB: {r['paste_median_ms']:7.1f} ms, the Calc after "
              f"it {r['calc_median_ms']:7.1f} ms  (medians of {len(r['paste_ms'])} runs)")
    for name, r in result.items():
        if name == "paste":
            continue
        click = (f"  first click {r['first_click_median_ms']:6.2f} ms"
                 if "first_click_median_ms" in r else "")
        print(f"{name:9} mapped {r['mapped_median_ms']:7.1f} ms  peak RSS "
              f"{r['maxrss_median_kib'] / 1024:6.1f} MiB{click}  "
              f"(medians of {len(r['mapped_ms'])} runs)")


if __name__ == "__main__":
    main()
