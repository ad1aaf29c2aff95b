#!/usr/bin/env python3
"""The guide's benchmark: generated Chinese XMLTV guides of 100,000 and 1,000,000 programmes
(.xml.gz), imported as the program does it (bench_guide), beside the floor
`zcat FILE | xmllint --stream --noout -` on the same file and, for the smaller file, Debian's
`tv_grep` as a reference; then two sources of the largest size (the same channels, programmes at
other times) merged into one guide, beside the floor of both files; then the playlist's figures.
Adds its rows (medians) to the run's table (bench/table.py)."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import table

RUNS = int(os.environ.get("BENCH_GUIDE_RUNS", "3"))
SIZES = [int(n) for n in os.environ.get("BENCH_GUIDE_SIZES", "100000,1000000").split(",")]
HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, **kwargs):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return (time.monotonic() - start) * 1000


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    bench = os.path.join(build, "bench", "bench_guide")
    with tempfile.TemporaryDirectory(prefix="orvinta-guide-bench-") as tmp:
        results = {}
        for size in SIZES:
            path = os.path.join(tmp, f"guide-{size}.xml.gz")
            subprocess.run([sys.executable, os.path.join(HERE, "make_guide.py"), path, str(size)], check=True)
            # The floor and the import take turns, so that a change in the machine's load between
            # them moves both; the ratio is the median of each pair's.
            floors, runs = [], []
            for _ in range(RUNS):
                floors.append(timed(f"zcat '{path}' | xmllint --stream --noout -", shell=True))
                runs.append(json.loads(subprocess.run([bench, path], check=True, capture_output=True, text=True).stdout))
            figures = {k: statistics.median(r[k] for r in runs) for k in runs[0] if isinstance(runs[0][k], (int, float))}
            figures["floor_ms"] = statistics.median(floors)
            figures["ratio"] = statistics.median(r["import_ms"] / f for r, f in zip(runs, floors))
            if size == SIZES[0] and shutil.which("tv_grep"):
                plain = os.path.join(tmp, "plain.xml")
                subprocess.run(f"zcat '{path}' > '{plain}'", shell=True, check=True)
                figures["tv_grep_ms"] = timed(["tv_grep", "--channel-name", "频道1 ", plain])
            results[size] = figures
        # Two sources of one guide: the second's channels are the first's, at other times.
        size = SIZES[-1]
        first = os.path.join(tmp, f"guide-{size}.xml.gz")
        second = os.path.join(tmp, f"second-{size}.xml.gz")
        subprocess.run([sys.executable, os.path.join(HERE, "make_guide.py"), second, str(size), "2026-12-13", "7"], check=True)
        # And a playlist of 100,000 entries after them, for the user's writes during its import too.
        playlist = os.path.join(tmp, "list.m3u")
        with open(playlist, "w", encoding="utf-8") as out:
            out.write("#EXTM3U\n")
            for i in range(100000):
                out.write(f'#EXTINF:-1 tvg-id="ch{i % 1000}.tv.cn" group-title="组{i % 50}",频道{i}\nhttp://127.0.0.1:9/{i}.m3u8\n')
        floors, runs = [], []
        for _ in range(RUNS):
            floors.append(timed(f"zcat '{first}' | xmllint --stream --noout - && zcat '{second}' | xmllint --stream --noout -",
                                shell=True))
            runs.append(json.loads(subprocess.run([bench, first, "2026-12-13", second, playlist], check=True,
                                                  capture_output=True, text=True).stdout))
        merged = {k: statistics.median(r[k] for r in runs) for k in runs[0] if isinstance(runs[0][k], (int, float))}
        merged["floor_ms"] = statistics.median(floors)
        merged["ratio"] = statistics.median(r["import_ms"] / f for r, f in zip(runs, floors))

    def row(name, value, target="", ratio="", floor=""):
        table.row("guide", name, value, floor, ratio, target)

    for size, f in results.items():
        n = f"{size:,}"
        row(f"import of {n} programmes, until the pages show it (ms); floor: zcat | xmllint --stream",
            f"{f['import_ms']:.0f}", "≤ 3.0 × floor", f"{f['ratio']:.2f}", f"{f['floor_ms']:.0f}")
        row(f"reading alone, nothing stored, {n} (ms)", f"{f['read_only_ms']:.0f}")
        if "tv_grep_ms" in f:
            row(f"reference: tv_grep over the same {n} (ms)", f"{f['tv_grep_ms']:.0f}")
        row(f"search index built after the import, {n} (ms)", f"{f['index_ms'] - f['import_ms']:.0f}")
        row(f"peak resident memory added by the import, {n} (MiB)", f"{f['import_added_peak_mib']:.1f}", "≤ 64 MiB")
        row(f"largest gap of a 10 ms timer during the import and the index's build, {n} (ms)",
            f"{f['ui_largest_gap_ms']:.0f}", "≤ 50 ms")
        row(f"within that gap, the user-interface thread running; waiting for a core, {n} (ms)",
            f"{f['ui_largest_gap_ran_ms']:.0f}; {f['ui_largest_gap_waited_ms']:.0f}")
        row(f"a channel's day page made on the user-interface thread during the import, {n} (ms, slowest)",
            f"{f['ui_page_worst_ms']:.1f}")
        row(f"a channel's day page, {n} stored (ms, median; slowest)",
            f"{f['day_page_ms']:.2f}; {f['day_page_worst_ms']:.2f}", "≤ 5 ms")
        if "grid_page_ms" in f:
            row(f"节目表: a page of 40 channels × one day, {n} stored (ms, median; slowest)",
                f"{f['grid_page_ms']:.1f}; {f['grid_page_worst_ms']:.1f}", "≤ 20 ms")
        if "programme_page_ms" in f:
            row(f"a programme's page with its other airings, {n} stored (ms, median; slowest)",
                f"{f['programme_page_ms']:.2f}; {f['programme_page_worst_ms']:.2f}", "≤ 10 ms")
        for key, label in (("search_1_char_ms", "one character"), ("search_2_chars_ms", "two characters"),
                           ("search_3plus_chars_ms", "three or more")):
            row(f"search page, {label}, {n} stored (ms, slowest query)", f"{f[key]:.1f}", "≤ 50 ms")
    n = f"2 × {SIZES[-1]:,}"
    row(f"import of two sources of {SIZES[-1]:,} programmes each, merged (ms); floor: zcat | xmllint --stream, "
        "both files", f"{merged['import_ms']:.0f}", "≤ 3.0 × floor of both", f"{merged['ratio']:.2f}",
        f"{merged['floor_ms']:.0f}")
    row(f"peak resident memory added by both imports, {n} (MiB)", f"{merged['import_added_peak_mib']:.1f}", "≤ 64 MiB")
    row(f"the user's ☆ during the second import, the index's build and a 100,000-entry playlist's import, {n} "
        f"(ms, slowest of {merged['user_writes']:.0f})", f"{merged['user_write_worst_ms']:.1f}", "≤ 100 ms")
    row("the 100,000-entry playlist's import after them (ms)", f"{merged['playlist_import_ms']:.0f}")
    row(f"a channel's day page, merged guide of {n} (ms, median; slowest)",
        f"{merged['day_page_ms']:.2f}; {merged['day_page_worst_ms']:.2f}", "≤ 5 ms")
    row(f"现在播出, merged guide of {n} (ms, slowest of 5)", f"{merged['now_page_ms']:.1f}", "≤ 50 ms")
    for key, label in (("search_1_char_ms", "one character"), ("search_2_chars_ms", "two characters"),
                       ("search_3plus_chars_ms", "three or more")):
        row(f"search page, {label}, merged guide of {n} (ms, slowest query)", f"{merged[key]:.1f}", "≤ 50 ms")
    if len(results) > 1:
        sizes = list(results)
        growth = results[sizes[-1]]["import_added_peak_mib"] - results[sizes[0]]["import_added_peak_mib"]
        row(f"memory of the {sizes[-1]:,} import beyond the {sizes[0]:,} one (MiB)", f"{growth:.1f}", "≤ 16 MiB")
    playlist_rows(build)


def playlist_rows(build):
    """A playlist of 100,000 entries read alone, then imported and matched against a guide of
    1,000 channels, as the updater does it (bench_playlist, three times each)."""
    out = subprocess.run([os.path.join(build, "bench", "bench_playlist")], check=True, capture_output=True,
                         text=True).stdout
    figures = {}
    for line in out.splitlines():
        if line.startswith("RESULT "):
            _, name, value = line.split()
            figures[name] = float(value)
    table.row("playlist", "100,000 entries read (ms, median of 3)", f"{figures['playlist_read_ms']:.0f}")
    table.row("playlist", "peak resident memory added by the read (MiB)", f"{figures['playlist_peak_rss_added_mib']:.1f}")
    table.row("playlist", "100,000 entries imported and matched against 1,000 guide channels (ms, median of 3)",
              f"{figures['playlist_match_ms']:.0f}", target="≤ 2000 ms")
    table.row("playlist", "peak resident memory added by the import (MiB)",
              f"{figures['playlist_match_rss_added_mib']:.1f}", target="≤ 32 MiB")


if __name__ == "__main__":
    main()
