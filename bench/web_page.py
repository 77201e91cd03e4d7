#!/usr/bin/env python3
"""The page --html writes, against its goals: its size for full_game.csv (at most 2 MB),
the first frame within 1 s of opening in headless chromium, and a step drawn within one
frame at 60 Hz (16.7 ms), the slowest of 60 steps.
    bench/web_page.py PROGRAM LOG"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
import subprocess  # noqa: E402

program, log = sys.argv[1:3]
work = tempfile.mkdtemp(prefix="mahjong-web-bench-")
page = os.path.join(work, "page.html")
subprocess.run([program, "--html", page, log], check=True)
size = os.path.getsize(page)
print("%-34s %10.2f MB  %-18s %10.2f MB  ratio %7.3f" % ("web page of " + os.path.basename(log), size / 1e6,
                                                       "goal", 2.0, size / 2e6))
firsts = []
slowest = 0.0
with cdp.Browser("chromium") as browser:
    for _ in range(5):
        browser.call("Page.navigate", url="about:blank")
        browser.open("file://" + page)
        firsts.append(browser.evaluate("mahjongPage.firstFrameMs") / 1000)
    for i in range(60):
        browser.press("ArrowRight", shift=(i % 10 == 9))
        slowest = max(slowest, browser.evaluate("mahjongPage.moveMs") / 1000)
print("%-34s %10.5f s   %-18s %10.5f s   ratio %7.3f" % ("web page first frame (best of 5)", min(firsts), "goal", 1.0,
                                                        min(firsts)))
print("%-34s %10.5f s   %-18s %10.5f s   ratio %7.3f" % ("web page slowest of 60 steps", slowest, "one frame", 1 / 60,
                                                        slowest * 60))
os.remove(page)
os.rmdir(work)
