"""One table for the whole benchmark run: each runner adds its rows here. Under `make bench`
(BENCH_ROWS names a file) the rows are collected, and bench/write_table.py prints them as one
table and writes it with the machine beside it; a runner started alone prints its rows as it goes."""
import json
import os

COLUMNS = ("part", "figure", "Orvinta", "floor", "ratio", "target")
_printed_header = False


def row(part, figure, orvinta, floor="", ratio="", target=""):
    global _printed_header
    values = dict(zip(COLUMNS, (part, figure, orvinta, floor, ratio, target)))
    path = os.environ.get("BENCH_ROWS")
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps(values, ensure_ascii=False) + "\n")
        return
    if not _printed_header:
        print(markdown_header())
        _printed_header = True
    print(markdown_row(values))


def markdown_header():
    return "| " + " | ".join(COLUMNS) + " |\n|---|---|---:|---:|---:|---|"


def markdown_row(values):
    return "| " + " | ".join(str(values.get(c, "")).replace("|", "\\|") for c in COLUMNS) + " |"
