#!/usr/bin/env python3
"""Writes a generated Chinese XMLTV guide (gzip) of about N programmes, for the benchmark and for
trying the program: channels of ten-minute to two-hour programmes from a day before the given
start, in +0800. A seed after the start makes another source of the same channels, its programmes at
other times."""
import datetime
import gzip
import random
import sys

WORDS = ["新闻", "联播", "足球", "之夜", "体育", "世界", "电视剧", "纪录片", "动画", "天气", "预报", "财经", "综艺",
         "大戏", "音乐", "戏曲", "少儿", "探索", "发现", "健康", "之路", "生活", "法治", "在线", "直播", "赛事", "精选",
         "经典", "剧场", "电影", "故事", "中国", "地方", "农业", "科技", "教育", "旅游", "美食", "讲坛", "访谈"]


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    start = datetime.datetime.strptime(sys.argv[3], "%Y-%m-%d") if len(sys.argv) > 3 else datetime.datetime(2026, 12, 13)
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 42)
    channels = max(10, count // 1000)
    per_channel = count // channels
    with gzip.open(out, "wt", encoding="utf-8", compresslevel=6) as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n<tv generator-info-name="orvinta-bench">\n')
        for c in range(channels):
            f.write(f'  <channel id="ch{c}.tv.cn">\n    <display-name lang="zh">频道{c} {rng.choice(WORDS)}台</display-name>\n'
                    f'    <display-name>CH{c}</display-name>\n  </channel>\n')
        for c in range(channels):
            t = start - datetime.timedelta(days=1)
            for _ in range(per_channel):
                length = datetime.timedelta(minutes=rng.choice([10, 15, 30, 45, 60, 90, 120]))
                title = "".join(rng.sample(WORDS, 2))
                desc = "".join(rng.sample(WORDS, 8)) + "。"
                f.write(f'  <programme start="{t:%Y%m%d%H%M%S} +0800" stop="{t + length:%Y%m%d%H%M%S} +0800" channel="ch{c}.tv.cn">\n'
                        f'    <title lang="zh">{title}</title>\n    <desc lang="zh">{desc}</desc>\n'
                        f'    <category lang="zh">{rng.choice(WORDS)}</category>\n  </programme>\n')
                t += length
        f.write('</tv>\n')


if __name__ == "__main__":
    main()
