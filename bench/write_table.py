#!/usr/bin/env python3
"""Prints the rows the runners collected as one table and writes it, with the machine it was
measured on (cores, processor, load before and after, the commit), to the file named by the
second argument. Usage: write_table.py ROWS.jsonl OUT.md LOAD_BEFORE"""
import datetime
import json
import os
import subprocess
import sys

from table import markdown_header, markdown_row


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def commit():
    try:
        return subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                              cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip() or "unknown"
    except OSError:
        return "unknown"


def main():
    rows_path, out_path, load_before = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(rows_path, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f if line.strip()]
    with open("/proc/loadavg") as f:
        load_after = " ".join(f.read().split()[:3])
    with open("/proc/meminfo") as f:
        memory = next((line.split()[1] for line in f if line.startswith("MemTotal:")), "0")
    machine = (f"Measured {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')} at commit {commit()} on "
               f"{os.cpu_count()} cores ({processor()}), {int(memory) // 1024 // 1024} GiB; load average "
               f"(1, 5, 15 min) {load_before} before the run and {load_after} after it.")
    table = "\n".join([markdown_header()] + [markdown_row(r) for r in rows])
    print(machine + "\n\n" + table)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("# Benchmark\n\nWritten by `make bench` (`scripts/run-bench.sh`); earlier runs are in this "
                "file's history in git. How each figure is measured: [the README](../README.md#benchmark).\n\n"
                + machine + "\n\n" + table + "\n")


if __name__ == "__main__":
    main()
