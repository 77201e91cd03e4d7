#!/usr/bin/env python3
"""The whole page --html wrote, at a position, as headless chromium shows it at one
device pixel per CSS pixel: how docs/web.png is made.
    tests/web/screenshot.py PAGE.html FRAGMENT OUT.png"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

page, fragment, out = sys.argv[1:4]
with cdp.Browser("chromium", width=860, height=900) as browser:
    if not browser.open("file://" + os.path.abspath(page) + fragment) or browser.evaluate("mahjongPage.error"):
        sys.exit("screenshot: the page did not open")
    width = browser.evaluate("document.documentElement.scrollWidth")
    height = browser.evaluate("document.documentElement.scrollHeight")
    with open(out, "wb") as f:
        f.write(browser.screenshot_png({"x": 0, "y": 0, "width": width, "height": height}, beyond_viewport=True))
