#!/usr/bin/env python3
"""The guide's pages in the real program and engine: a generated guide of 1,000,000 programmes on
1,000 channels (today's), imported once and kept beside a copy of the program; then the program
(bench_app) opens 节目表 pages and 我的频道 (100 of my channels) and times each from the navigation
to the page loaded, and weighs the process tree before and after 100 navigations of the grid.
Adds its rows (medians) to the run's table (bench/table.py)."""
import datetime
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

import table
from run_bench import end, launch, memory_kib, read_marks, tree

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = int(os.environ.get("BENCH_PAGES_SIZE", "1000000"))
NAVIGATIONS = int(os.environ.get("BENCH_PAGES_NAVIGATIONS", "100"))


def timed_open(proc, exe, start, address):
    """Milliseconds from the navigation asked for to the page loaded."""
    marks = {}
    proc.stdin.write(f"time {address}\n")
    proc.stdin.flush()
    read_marks(proc, exe, start, marks, ("nav_asked", "nav_done"))
    return marks["nav_done"] - marks["nav_asked"]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    today = datetime.date.today()
    with tempfile.TemporaryDirectory(prefix="orvinta-page-bench-") as tmp:
        program = os.path.join(build, "orvinta")
        for name in os.listdir(program):
            src = os.path.join(program, name)
            if os.path.isfile(src) and name.lower() not in ("custom.dat", "usersettings.dat"):
                shutil.copy2(src, tmp)
        exe = os.path.join(tmp, "bench_app")
        shutil.copy2(os.path.join(build, "bench", "bench_app"), exe)
        guide = os.path.join(tmp, "guide.xml.gz")
        subprocess.run([sys.executable, os.path.join(HERE, "make_guide.py"), guide, str(SIZE), today.isoformat()],
                       check=True)
        store = os.path.join(tmp, "guide.sqlite")
        subprocess.run([os.path.join(build, "bench", "bench_guide"), guide, today.isoformat()], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, BENCH_GUIDE_STORE=store))
        # 100 of my channels, as the ☆ on the pages adds them, in the user's own file beside the guide's.
        with sqlite3.connect(store) as db:
            channels = db.execute("SELECT id, names FROM channel ORDER BY id LIMIT 100").fetchall()
        with sqlite3.connect(os.path.join(tmp, "guide-user.sqlite")) as db:
            db.executemany("INSERT OR REPLACE INTO favourite(channel, names, position) VALUES(?, ?, ?)",
                           [(c, n, i + 1) for i, (c, n) in enumerate(channels)])
        with open(os.path.join(tmp, "UserSettings.dat"), "wb") as f:
            f.write(b"[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1=" + guide.encode() + b"\r\n")

        proc, start = launch(exe, tmp)
        try:
            read_marks(proc, exe, start, {}, ("panel_shown", "loaded"))
            time.sleep(2.0)
            grid, mine = [], []
            # A first of each, not counted: the store's pages come into memory.
            timed_open(proc, exe, start, "orvinta:grid")
            timed_open(proc, exe, start, "orvinta:my-channels")
            for page in range(1, 11):
                grid.append(timed_open(proc, exe, start, f"orvinta:grid?day={today.isoformat()}&page={page}"))
                mine.append(timed_open(proc, exe, start, "orvinta:my-channels"))
            # The engine keeps a few pages back for 后退 and caches what it drew: filled first with
            # grid pages, so that what grows after is what the navigations leave behind.
            for i in range(20):
                timed_open(proc, exe, start, f"orvinta:grid?day={today.isoformat()}&page={i % 25 + 1}")
            time.sleep(2.0)
            before = memory_kib(tree(proc.pid))[1]
            for i in range(NAVIGATIONS):
                day = today + datetime.timedelta(days=i % 3 - 1)
                timed_open(proc, exe, start, f"orvinta:grid?day={day.isoformat()}&page={i % 25 + 1}")
            time.sleep(2.0)
            after = memory_kib(tree(proc.pid))[1]
        finally:
            end(proc)

    table.row("pages", "节目表, 40 channels × a day, navigation to loaded (ms, median of 10; slowest)",
              f"{statistics.median(grid):.0f}; {max(grid):.0f}", target="≤ 300 ms")
    table.row("pages", "我的频道 with 100 channels, navigation to loaded (ms, median of 10; slowest)",
              f"{statistics.median(mine):.0f}; {max(mine):.0f}", target="≤ 500 ms")
    table.row("pages", f"process tree's memory (PSS) after {NAVIGATIONS} more grid navigations against after 20",
              f"{after / 1024:.0f} MiB", f"{before / 1024:.0f} MiB", f"{after / before:.2f}", "≤ 1.10 × floor")


if __name__ == "__main__":
    main()
