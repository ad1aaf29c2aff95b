#!/usr/bin/env python3
"""Runs the benchmark: the program beside the floor (a bare maximised window with an embedded
WebKitGTK view on the same page), the floor for idle (the same window with the status bar's clock,
as the browser window is designed to have), the clock alone and, as a reference, the old Qt
WebEngine floor.

Start-up and memory and idle CPU come from real processes under the current X display; then the
program runs its print preview once per run. The micro figures come from bench_micro. Adds its
rows (medians) to the run's table (bench/table.py)."""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import table

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
# Start-up is a ratio of pairs of starts, the program's and the floor's one after the other; on a
# shared virtual machine whole batches of starts run slower or faster, so the row is the median of
# many pairs' ratios rather than a ratio of medians.
START_PAIRS = max(int(os.environ.get("BENCH_START_PAIRS", "15")), 1)
IDLE_SECONDS = float(os.environ.get("BENCH_IDLE_SECONDS", "20"))
# Idle is weighed twice: over the first IDLE_SECONDS after start-up (WebKit still settles its
# load then), and again from STEADY_AFTER seconds after start-up on, the steady state.
STEADY_AFTER = float(os.environ.get("BENCH_STEADY_AFTER", "40"))


def tree(pid):
    """pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def cpu_ns(pids):
    """CPU time of the processes, threads that have ended included (a sum over the live threads
    would count a thread's whole life when it appears between two readings)."""
    tick = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) * 1_000_000_000 // tick
        except OSError:
            pass
    return total


def wakeups(pids):
    """How often the processes' threads have gone to sleep of their own accord (voluntary context
    switches), each the end of a wake-up. On a quiet machine an idle program's CPU time is a tick or
    two in 20 s, too coarse to rank two programs; its wake-ups are counted one by one."""
    total = 0
    for pid in pids:
        try:
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches:"):
                            total += int(line.split()[1])
                            break
        except OSError:
            pass
    return total


def check_wakeup_measure(seconds=5.0):
    """The idle row's measurement told apart a probe that wakes 1.3 times as often as another, and
    two alike as alike; else the run stops here rather than print a row that ranks nothing."""
    def probe(period):
        return subprocess.Popen([sys.executable, "-c", f"import time\nwhile True: time.sleep({period})"])

    probes = [probe(0.01), probe(0.01), probe(0.01 / 1.3)]
    try:
        time.sleep(1.0)
        before = [wakeups([p.pid]) for p in probes]
        time.sleep(seconds)
        rates = [(wakeups([p.pid]) - b) / seconds for p, b in zip(probes, before)]
    finally:
        for p in probes:
            p.kill()
            p.wait()
    alike, apart = rates[1] / rates[0], rates[2] / rates[0]
    table.row("program", "check of the idle measurement: wake-ups of a probe that wakes 1.3 × as often as another "
              "(ratio); of two alike", f"{apart:.2f}; {alike:.2f}", target="1.30 ± 0.10; 1.00 ± 0.10")
    if abs(apart - 1.3) > 0.1 or abs(alike - 1.0) > 0.1:
        raise RuntimeError(f"the wake-up count does not tell 1.3 × from 1.0 × on this machine: {rates}")


def memory_kib(pids):
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def read_marks(proc, exe, start, marks, wanted, on_mark=None):
    deadline = time.monotonic() + 60
    while not all(name in marks for name in wanted):
        line = proc.stdout.readline()
        if not line:
            raise RuntimeError(f"{exe} ended before its marks: {marks}")
        if line.startswith("MARK "):
            _, name, ns = line.split()
            marks[name] = (int(ns) - start) / 1e6
            if on_mark:
                on_mark(name)
        if time.monotonic() > deadline:
            raise RuntimeError(f"{exe}: no marks within 60 s: {marks}")


def pdf_bytes_per_page(path):
    with open(path, "rb") as f:
        data = f.read()
    pages = len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", data))
    return len(data) / pages if pages else float("nan"), pages


def long_chinese_page(path):
    """About fifty printed pages of Chinese text, as a long guide page has."""
    lines = "".join(f"<p>第{i}条：晚上八点整，新闻联播之后播出电视剧《山河岁月》第{i % 40 + 1}集，敬请收看。</p>\n"
                    for i in range(1800))
    with open(path, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>长页</title>"
                "<style>body { font-family: \"Noto Serif CJK SC\", serif; }</style></head><body>"
                + lines + "</body></html>")


def preview_figures(proc, exe, start, prefix, figures):
    """Runs the print preview once: command to pages shown, memory while open, and the memory
    2 s after it has closed against before (proportional set of the process tree)."""
    before_rss, before_pss = memory_kib(tree(proc.pid))
    shown = {}

    def weigh(name):
        if name == "preview_shown":
            shown["rss"] = memory_kib(tree(proc.pid))[0] / 1024

    marks = {}
    proc.stdin.write("preview\n")
    proc.stdin.flush()
    read_marks(proc, exe, start, marks, ("preview_asked", "preview_shown", "preview_closed"), weigh)
    time.sleep(2.0)  # what the preview leaves behind once it has gone
    figures[prefix + "preview_ms"] = marks["preview_shown"] - marks["preview_asked"]
    figures[prefix + "during_preview"] = shown["rss"]
    figures[prefix + "preview_growth"] = memory_kib(tree(proc.pid))[1] / before_pss


def largest_window(pid):
    """Width and height of the largest window the process shows, (0, 0) if none: a program whose
    window is never mapped loads its page in a view of no size and would time nothing real."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    best = (0, 0)
    for window in found.stdout.split():
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
        size = re.search(r"Geometry: (\d+)x(\d+)", geometry)
        if size and int(size[1]) * int(size[2]) > best[0] * best[1]:
            best = (int(size[1]), int(size[2]))
    return best


def require_maximised_window(proc, exe):
    width, height = largest_window(proc.pid)
    if width < 640 or height < 480:
        raise RuntimeError(f"{exe} shows no window of a maximised size ({width}x{height})")


def settle(pids, limit=15.0):
    """Waits until the processes of a run have gone, and a moment more: the next run starts on a
    quiet machine, not beside the last one's engine processes freeing their memory."""
    def alive(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and any(alive(pid) for pid in pids):
        time.sleep(0.1)
    time.sleep(3.0)


def launch(exe, cwd):
    env = dict(os.environ)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    start = time.monotonic_ns()
    proc = subprocess.Popen([exe], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    return proc, start


def end(proc):
    pids = tree(proc.pid)
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()
    settle(pids)


def start_once(exe, cwd, shown_mark):
    """One start on its own: the marks of the window shown and the page loaded, then the end."""
    proc, start = launch(exe, cwd)
    marks = {}
    try:
        read_marks(proc, exe, start, marks, (shown_mark, "loaded"))
        time.sleep(1.0)
        require_maximised_window(proc, exe)
        return marks
    finally:
        end(proc)


def run_once(exe, cwd, ready_mark, idle_after_mark, preview=False):
    proc, start = launch(exe, cwd)
    marks = {}
    try:
        read_marks(proc, exe, start, marks, (idle_after_mark, ready_mark))
        time.sleep(1.0)  # let the page settle before weighing
        require_maximised_window(proc, exe)
        pids = tree(proc.pid)
        rss, pss = memory_kib(pids)
        ready_at = time.monotonic()
        before = cpu_ns(tree(proc.pid))
        time.sleep(IDLE_SECONDS)
        after = cpu_ns(tree(proc.pid))
        idle_percent = (after - before) / (IDLE_SECONDS * 1e9) * 100
        time.sleep(max(0.0, ready_at + STEADY_AFTER - time.monotonic()))
        before, own_before = cpu_ns(tree(proc.pid)), cpu_ns([proc.pid])
        wakeups_before = wakeups(tree(proc.pid))
        time.sleep(IDLE_SECONDS)
        after, own_after = cpu_ns(tree(proc.pid)), cpu_ns([proc.pid])
        woken = max(0, wakeups(tree(proc.pid)) - wakeups_before)
        figures = {"rss": rss / 1024, "pss": pss / 1024, "idle": idle_percent,
                   "wakeups_steady": woken / IDLE_SECONDS,
                   "idle_steady": (after - before) / (IDLE_SECONDS * 1e9) * 100,
                   "idle_steady_own": (own_after - own_before) / (IDLE_SECONDS * 1e9) * 100}
        if preview:
            preview_figures(proc, exe, start, "", figures)
            # The PDF's bytes per printed page, of the welcome page and of a long Chinese page,
            # and the preview of the long page.
            pdf = os.path.join(cwd, "bench-welcome.pdf")
            proc.stdin.write(f"pdf {pdf}\n")
            proc.stdin.flush()
            read_marks(proc, exe, start, {}, ("pdf_done",))
            figures["pdf_welcome"], _ = pdf_bytes_per_page(pdf)
            long_page = os.path.join(cwd, "bench-long.htm")
            long_chinese_page(long_page)
            proc.stdin.write(f"open file://{long_page}\n")
            proc.stdin.flush()
            read_marks(proc, exe, start, {}, ("opened",))
            pdf = os.path.join(cwd, "bench-long.pdf")
            proc.stdin.write(f"pdf {pdf}\n")
            proc.stdin.flush()
            read_marks(proc, exe, start, {}, ("pdf_done",))
            figures["pdf_long"], figures["long_pages"] = pdf_bytes_per_page(pdf)
            time.sleep(1.0)
            preview_figures(proc, exe, start, "long_", figures)
        return marks, figures
    finally:
        end(proc)


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    check_wakeup_measure()
    program = os.path.join(build, "orvinta")
    with tempfile.TemporaryDirectory(prefix="orvinta-bench-") as tmp:
        for name in os.listdir(program):
            if name.lower() in ("custom.dat", "usersettings.dat"):
                continue
            src = os.path.join(program, name)
            if os.path.isfile(src):
                shutil.copy2(src, tmp)
        floors = [("bench_floor", "floor"), ("bench_floor_view_clock", "view_clock"), ("bench_floor_clock", "clock")]
        if os.path.exists(os.path.join(build, "bench", "bench_floor_qtwebengine")):
            floors.append(("bench_floor_qtwebengine", "reference"))
        for name in ["bench_app"] + [exe for exe, _ in floors]:
            shutil.copy2(os.path.join(build, "bench", name), tmp)
        with open(os.path.join(tmp, "UserSettings.dat"), "wb") as f:
            f.write(b"[DISPALERT]\r\nALERT=0\r\n")

        results = {"app": {}, "floor": {}, "view_clock": {}, "clock": {}, "reference": {}}
        # Start-up in starts of their own, the program and the floor in turn, so that each start
        # follows a short run of one of the two. Right after one of the long runs below a start
        # is slower, by how much depends on the program that ran (after the Qt WebEngine floor
        # most), and turning the order of the long runs keeps who follows whom. A first start of
        # each, not counted, brings their files into memory.
        for exe, shown_mark in (("bench_floor", "shown"), ("bench_app", "panel_shown")):
            start_once(os.path.join(tmp, exe), tmp, shown_mark)
        pair_ratios = {"shown": [], "loaded": []}
        for i in range(START_PAIRS):
            pair = [("bench_floor", "floor", "shown"), ("bench_app", "app", "panel_shown")]
            this_pair = {}
            for exe, key, shown_mark in pair if i % 2 == 0 else reversed(pair):
                marks = start_once(os.path.join(tmp, exe), tmp, shown_mark)
                this_pair[key] = {"shown": marks[shown_mark], "loaded": marks["loaded"]}
                for name, value in this_pair[key].items():
                    results[key].setdefault(name, []).append(value)
            for name in pair_ratios:
                pair_ratios[name].append(this_pair["app"][name] / this_pair["floor"][name])
        print("start-ups done", file=sys.stderr, flush=True)

        for i in range(RUNS):
            runs = [(exe, key, "shown", "loaded", False) for exe, key in floors]
            runs.append(("bench_app", "app", "panel_shown", "splash_closed", True))
            # Each run begins with another program.
            runs = runs[i % len(runs):] + runs[:i % len(runs)]
            for exe, key, shown_mark, after, preview in runs:
                marks, figures = run_once(os.path.join(tmp, exe), tmp, "loaded", after, preview)
                if key not in ("app", "floor"):
                    figures["shown"] = marks[shown_mark]
                    figures["loaded"] = marks["loaded"]
                for name, value in figures.items():
                    results[key].setdefault(name, []).append(value)
            print(f"run {i + 1}/{RUNS} done", file=sys.stderr, flush=True)

        micro = {}
        out = subprocess.run([os.path.join(build, "bench", "bench_micro"), tmp], capture_output=True, text=True,
                             check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
        for line in out.splitlines():
            if line.startswith("RESULT "):
                _, name, value = line.split()
                micro[name] = float(value)

    app, floor, clock, reference = results["app"], results["floor"], results["clock"], results["reference"]
    view_clock = results["view_clock"]
    steady = f"{IDLE_SECONDS:.0f} s from {STEADY_AFTER:.0f} s on"
    # figure, key, the floor it is held against, its name, target; start-up's ratio is the median
    # of the pairs' ratios.
    rows = [
        (f"start-up to panel shown (ms, median of {START_PAIRS} pairs)", "shown", floor, "bare view", "≤ 1.10 × floor"),
        (f"start-up to welcome page loaded (ms, median of {START_PAIRS} pairs)", "loaded", floor, "bare view", "≤ 1.10 × floor"),
        ("memory, resident set of all processes (MiB)", "rss", floor, "bare view", "≤ 1.10 × floor"),
        ("memory, proportional set of all processes (MiB)", "pss", floor, "bare view", ""),
        (f"idle wake-ups per second, {steady} (all processes)", "wakeups_steady", view_clock,
         "view with the status bar's clock", "≤ 1.10 × floor"),
        ("idle CPU, first %d s (%% of one core, all processes)" % IDLE_SECONDS, "idle", floor, "bare view", ""),
        (f"idle CPU, {steady} (% of one core, all processes)", "idle_steady", view_clock,
         "view with the status bar's clock", ""),
        (f"idle CPU, {steady} (% of one core, the program's own process)", "idle_steady_own", view_clock,
         "view with the status bar's clock", ""),
    ]
    for label, key, against, against_name, target in rows:
        a, f = median(app[key]), median(against[key])
        ratio = median(pair_ratios[key]) if key in pair_ratios else (a / f if f else float("nan"))
        table.row("program", f"{label}; floor: {against_name}", f"{a:.2f}", f"{f:.2f}", f"{ratio:.2f}", target)
        if key in reference:
            table.row("program", f"reference: the Qt WebEngine floor, {label}", f"{median(reference[key]):.2f}")
    table.row("program", f"idle CPU, {steady} (% of one core, all processes), the bare view alone, no clock",
              "", f"{median(floor['idle_steady']):.2f}")
    table.row("program", f"idle CPU, {steady} (% of one core), the status bar's clock alone in a bare Qt window",
              "", f"{median(clock['idle_steady_own']):.2f}")
    table.row("program", "print preview of the welcome page, menu command to first page shown (ms)",
              f"{median(app['preview_ms']):.0f}", target="≤ 1000 ms")
    table.row("program", "memory while the preview is open, resident set of all processes (MiB)",
              f"{median(app['during_preview']):.2f}")
    table.row("program", "memory 2 s after the preview has closed, ÷ memory before it opened (proportional set)",
              f"{median(app['preview_growth']):.2f}", target="≤ 1.10")
    pages = median(app["long_pages"])
    table.row("program", f"print preview of a long Chinese page ({pages:.0f} pages), menu command to first page shown (ms)",
              f"{median(app['long_preview_ms']):.0f}", target="≤ 1000 ms")
    table.row("program", "memory while the long page's preview is open, resident set of all processes (MiB)",
              f"{median(app['long_during_preview']):.2f}")
    table.row("program", "memory 2 s after the long page's preview has closed, ÷ memory before it opened (proportional set)",
              f"{median(app['long_preview_growth']):.2f}", target="≤ 1.10")
    table.row("program", "PDF bytes per printed page, welcome page", f"{median(app['pdf_welcome']):.0f}")
    table.row("program", "PDF bytes per printed page, long Chinese page", f"{median(app['pdf_long']):.0f}")
    table.row("program", "choosing a guide entry, menu action to Navigate (µs, median over all entries)",
              f"{micro.get('choose_us', float('nan')):.1f}", target="< 50 µs")
    table.row("program", "choosing a guide entry, slowest entry (µs)", f"{micro.get('choose_max_us', float('nan')):.1f}")
    table.row("program", "profile read, 1,000-section file, last section (ms)",
              f"{micro.get('profile_read_ms', float('nan')):.3f}", target="< 5 ms")


if __name__ == "__main__":
    main()
