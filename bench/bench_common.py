# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""What the console and window benchmarks share: their command line and their summary."""

import argparse
import json
from pathlib import Path


def parse_args(doc, programs, runs):
    """One required option per program ({option: help}), then --out, --runs and --smoke."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for option, help_text in programs.items():
        parser.add_argument(f"--{option}", required=True, help=help_text)
    parser.add_argument("--out", required=True, help="JSON summary to write")
    parser.add_argument("--runs", type=int, default=runs)
    parser.add_argument("--smoke", action="store_true",
                        help="one short run of each, no timing worth reading")
    return parser.parse_args()


def write_summary(path, result):
    Path(path).write_text(json.dumps(result, indent=2) + "\n")
