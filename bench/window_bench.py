#!/usr/bin/env python3
"""Window start-up, peak memory and Calc click time, beside a bare QDialog.

Runs on its own Xvfb display. Start-up and memory come from window_launch (fork to the
MapNotify of the first top-level window; peak RSS of the process), the two programs
alternating run by run; the click time from window_click, one process per run. Writes a
JSON summary. --smoke: one short run of each, no timing worth reading.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
from pathlib import Path


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, f":{number}"


def run_json(command, env):
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, text=True, timeout=300)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode}")
    return json.loads(done.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--window", required=True, help="the pellmora window program")
    parser.add_argument("--bare", required=True, help="bare_dialog")
    parser.add_argument("--launch", required=True, help="window_launch")
    parser.add_argument("--click", required=True, help="window_click")
    parser.add_argument("--out", required=True, help="JSON summary to write")
    parser.add_argument("--runs", type=int, default=25)
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()

    runs, warmups, settle_ms, clicks = (1, 0, 200, 2) if args.smoke else (args.runs, 2, 1000, 20)
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    # bare_text is no floor: it shows what drawing any text costs a bare dialog.
    programs = {"pellmora": [args.window], "bare": [args.bare], "bare_text": [args.bare, "--text"]}
    clickers = {"pellmora": [args.click], "bare": [args.click, "--bare"]}
    try:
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
    finally:
        server.terminate()
        server.wait()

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
    Path(args.out).write_text(json.dumps(result, indent=2) + "\n")
    for name, r in result.items():
        click = (f"  first click {r['first_click_median_ms']:6.2f} ms"
                 if "first_click_median_ms" in r else "")
        print(f"{name:9} mapped {r['mapped_median_ms']:7.1f} ms  peak RSS "
              f"{r['maxrss_median_kib'] / 1024:6.1f} MiB{click}  "
              f"(medians of {len(r['mapped_ms'])} runs)")


if __name__ == "__main__":
    main()
