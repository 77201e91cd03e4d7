"""The page --html writes, in Debian's chromium: opened from file:// with keys pressed
and deep links followed, each position's recorded quads must be the desktop engine's
exactly, the canvas its --render picture within the tolerance below, the label texts
the `labels` block's, and the page must request nothing.

    page_test.py PROGRAM PAGE_FRAMES SIMULATE CHROMIUM LOG...
"""

import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

PROGRAM, PAGE_FRAMES, SIMULATE, CHROMIUM = sys.argv[1:5]
LOGS = sys.argv[5:]
del sys.argv[1:]

# The table panel at one device pixel per CSS pixel, as --render paints it by default.
WIDTH, HEIGHT = 584, 563
# Pixels: the browser's canvas filters the pictures and smooths the quads' edges a
# little unlike Mesa's rasteriser, so pixels along edges differ a little (measured on the
# logs below: a mean of at most 0.4, at most 0.25% of pixels off by more than 32, no 8 x 8
# block off by more than 15 on average). A tile missing, misplaced or with another face,
# or a cue left out, changes a whole block by far more.
MEAN_LIMIT = 1.0         # mean difference per channel, 0 to 255
FAR_LIMIT = 0.005        # share of pixels with a channel off by more than FAR
FAR = 32
BLOCK = 8
BLOCK_LIMIT = 24         # the mean difference per channel in any BLOCK x BLOCK square

# Keys pressed in turn: every move of the window, forwards and back, across hands.
KEYS = ([("ArrowRight", False)] * 6 + [("ArrowRight", True)] * 3 + [("ArrowLeft", False)] * 2 +
        [("ArrowLeft", True), ("PageDown", False), ("End", False), ("ArrowRight", False),
         ("ArrowRight", False), ("Home", False), ("PageDown", False), ("PageDown", False),
         ("PageUp", False), ("ArrowLeft", False), ("End", False), ("ArrowRight", True),
         ("ArrowRight", True), ("ArrowLeft", True)])
MOVES = {("ArrowRight", False): 0, ("ArrowLeft", False): 1, ("ArrowRight", True): 2,
         ("ArrowLeft", True): 3, ("PageDown", False): 4, ("PageUp", False): 5,
         ("Home", False): 6, ("End", False): 7}


class Desktop:
    """The engine built natively, driven like the page (tests/web/page_frames.cpp)."""

    def __init__(self, log):
        self.process = subprocess.Popen([PAGE_FRAMES, log], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().rstrip("\n")

    def frame(self):
        return self.ask("frame")

    def close(self):
        self.process.stdin.close()
        self.process.wait()
        self.process.stdout.close()


def labels_block(log, line):
    out = subprocess.run([PROGRAM, "--script", log], input=b"line %d\nlabels\n" % line,
                         stdout=subprocess.PIPE, check=True).stdout
    # The block's eight lines, after the summary lines the jump printed (in Big5).
    return b"".join(out.splitlines(keepends=True)[-8:]).decode("utf-8")


def shown(frame):
    """A frame but for the turn box's range, which a hand entered by stepping takes over
    from the hand before and a jump to it sets afresh."""
    return re.sub(r'"turns":[0-9]+,', "", frame)


def escaped(text):
    return text.replace("\r", "\\r").replace("\n", "\\n")


def render(log, line, out):
    subprocess.run([PROGRAM, "--render", out, "--cues", "--keep-proportions", "--line", str(line),
                    "--size", "%dx%d" % (WIDTH, HEIGHT), log], check=True,
                   stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return png.read_png(f.read())


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="mahjong-web-test-")
        # A game no test was written against, besides the samples.
        unseen = os.path.join(cls.work, "unseen.csv")
        subprocess.run([SIMULATE, "--seed", "2029", "--hands", "6", "--out", unseen], check=True)
        # A wind text (round wind, 風, dealer's place) of byte pairs that code page 950
        # and the browser's own Big5 decoder read differently (C6 A1: U+F6B1 against
        # U+2460; F9 FE: U+2593 against U+FFED).
        with open(next(l for l in LOGS if l.endswith("two_hands.csv")), "rb") as f:
            bytes_ = f.read()
        cls.odd_wind = b"\xc6\xa1\xad\xb7\xf9\xfe"
        odd = os.path.join(cls.work, "odd_wind.csv")
        with open(odd, "wb") as f:
            f.write(bytes_.replace(b"\xaa\x46\xad\xb7\xaa\x46", cls.odd_wind, 1))
        cls.logs = list(LOGS) + [unseen, odd]
        cls.pages = {}
        for log in cls.logs:
            page = os.path.join(cls.work, os.path.basename(log) + ".html")
            subprocess.run([PROGRAM, "--html", page, log], check=True)
            cls.pages[log] = page
        cls.browser = cdp.Browser(CHROMIUM, width=1000, height=900, scale=1)

    @classmethod
    def tearDownClass(cls):
        requests = cls.browser.requests()
        cls.browser.close()
        allowed = {"file://" + p for p in cls.pages.values()}
        # Nothing but the pages themselves (their fragments aside) was ever requested.
        strays = [u for u in requests if u.split("#")[0] not in allowed]
        if strays:
            raise AssertionError("the pages requested " + ", ".join(strays[:5]))

    def open(self, log, fragment=""):
        self.open_url("file://" + self.pages[log] + fragment)

    def open_url(self, url):
        # A fresh load even when only the fragment changes.
        self.browser.call("Page.navigate", url="about:blank")
        self.assertTrue(self.browser.open(url))
        self.assertIsNone(self.browser.evaluate("mahjongPage.error"))

    def page_frame(self):
        return self.browser.evaluate("mahjongPage.frameText")

    def test_keys_give_the_desktop_frames(self):
        for log in self.logs:
            with self.subTest(log=os.path.basename(log)):
                desktop = Desktop(log)
                try:
                    self.open(log)
                    desktop.ask("start")
                    self.assertEqual(self.page_frame(), desktop.frame(), "the first frame")
                    entries = self.browser.evaluate("history.length")
                    for i, (key, shift) in enumerate(KEYS):
                        self.browser.press(key, shift)
                        desktop.ask("move %d" % MOVES[(key, shift)])
                        page = self.page_frame()
                        self.assertEqual(page, desktop.frame(), "after key %d (%s%s)" %
                                         (i + 1, "Shift+" if shift else "", key))
                        # The address follows, replaced: Back leaves the page.
                        frame = json.loads(page)
                        self.assertEqual(self.browser.evaluate("history.length"), entries)
                        self.assertIn(self.browser.evaluate("location.hash"),
                                      ("#line=%d" % frame["line"], "#hand=%d" % frame["hand"],
                                       "#hand=%d&turn=%d" % (frame["hand"], frame["turn"])))
                finally:
                    desktop.close()

    def test_fragments_of_the_page_open_where_they_were_taken(self):
        for log in self.logs:
            with self.subTest(log=os.path.basename(log)):
                self.open(log)
                seen = []
                for key, shift in KEYS:
                    self.browser.press(key, shift)
                    seen.append((self.browser.evaluate("location.hash"), self.page_frame()))
                for fragment, frame in seen:
                    # Past the last step no address reaches the end itself.
                    if json.loads(frame)["round"] >= json.loads(frame)["hands"]:
                        continue
                    self.open(log, fragment)
                    self.assertEqual(shown(self.page_frame()), shown(frame), fragment)

    def test_deep_links_open_the_desktop_position(self):
        log = next(l for l in self.logs if l.endswith("full_game.csv"))
        desktop = Desktop(log)
        try:
            for fragment, command in (("#hand=3&turn=5", "hand 3 5"), ("#line=120", "line 120"),
                                      ("#hand=2", "hand 2 0"), ("#hand=20&turn=1", "hand 20 1")):
                self.open(log, fragment)
                self.assertEqual(desktop.ask(command), "ok")
                self.assertEqual(self.page_frame(), desktop.frame(), fragment)
                self.assertEqual(self.browser.evaluate("mahjongPage.notice"), "")
        finally:
            desktop.close()

    def test_the_page_opens_where_the_command_line_said(self):
        log = next(l for l in self.logs if l.endswith("full_game.csv"))
        for options, command in ((["--hand", "3", "--turn", "5"], "hand 3 5"), (["--line", "120"], "line 120")):
            with self.subTest(options=options):
                page = os.path.join(self.work, "start.html")
                subprocess.run([PROGRAM, "--html", page] + options + [log], check=True)
                self.pages["start"] = page
                desktop = Desktop(log)
                try:
                    self.open_url("file://" + page)
                    self.assertEqual(desktop.ask(command), "ok")
                    self.assertEqual(self.page_frame(), desktop.frame())
                finally:
                    desktop.close()

    def test_a_page_of_some_hands_shows_the_whole_games_table_at_the_same_lines(self):
        # Hands 3-4 of the game: the page counts them from 1, yet its table and labels
        # (the scores too) are the desktop's at the same lines of the whole game.
        log = next(l for l in self.logs if l.endswith("full_game.csv"))
        page = os.path.join(self.work, "hands.html")
        subprocess.run([PROGRAM, "--html", page, "--hands", "3-4", log], check=True)
        self.pages["hands"] = page
        desktop = Desktop(log)
        try:
            hands = json.loads(desktop.ask("results"))["hands"]
            for fragment, command in (("#hand=2&turn=3", "hand 4 3"), ("#hand=1", "hand 3 0"),
                                      ("#hand=1&turn=2", "hand 3 2")):
                self.open_url("file://" + page + fragment)
                self.assertEqual(desktop.ask(command), "ok")
                shown, wanted = json.loads(self.page_frame()), json.loads(desktop.frame())
                self.assertEqual(shown["line"] + hands[2]["first"] - 1, wanted["line"], fragment)
                self.assertEqual(shown["labels"], wanted["labels"], fragment)
                self.assertEqual(shown["quads"], wanted["quads"], fragment)
            self.assertEqual(self.browser.evaluate("handList.children.length"), 2)
        finally:
            desktop.close()

    def test_touch_steps_and_swipes_hands_and_space_plays(self):
        log = next(l for l in self.logs if l.endswith("full_game.csv"))
        desktop = Desktop(log)
        try:
            self.open(log)
            desktop.ask("start")
            desktop.frame()
            box = self.browser.evaluate(
                "(r => ({x: r.left + r.width / 2, y: r.top + r.height / 2}))(board.getBoundingClientRect())")

            def touch(kind, x, y):
                points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
                self.browser.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

            touch("touchStart", box["x"], box["y"])
            touch("touchEnd", box["x"], box["y"])
            desktop.ask("move 0")
            self.assertEqual(self.page_frame(), desktop.frame(), "a tap")
            touch("touchStart", box["x"] + 100, box["y"])
            touch("touchMove", box["x"] - 100, box["y"])
            touch("touchEnd", box["x"] - 100, box["y"])
            desktop.ask("move 4")
            self.assertEqual(self.page_frame(), desktop.frame(), "a swipe to the left")

            for _ in range(12):
                self.browser.press("+")
            self.assertEqual(self.browser.evaluate("interval.value"), "0.1")
            line = json.loads(self.page_frame())["line"]
            self.browser.press(" ")
            self.assertEqual(self.browser.evaluate("button1.textContent"), "Pause")
            self.browser.wait_for("JSON.parse(mahjongPage.frameText).line > %d" % (line + 2), timeout=5)
            self.browser.press(" ")
            self.assertEqual(self.browser.evaluate("button1.textContent"), "Start")
            self.browser.press("-")
            self.assertEqual(self.browser.evaluate("interval.value"), "0.2")
        finally:
            desktop.close()

    def test_a_fragment_the_log_lacks_opens_the_start_with_a_notice(self):
        log = next(l for l in self.logs if l.endswith("full_game.csv"))
        self.open(log)
        start = self.page_frame()
        for fragment in ("#line=999999", "#hand=21", "#hand=0", "#hand=3&turn=999", "#line=0",
                         "#hand=1&line=3", "#nothing", "#line=12x"):
            with self.subTest(fragment=fragment):
                self.open(log, fragment)
                self.assertEqual(self.page_frame(), start)
                self.assertIn(fragment, self.browser.evaluate("mahjongPage.notice"))

    def lines_of(self, log):
        """A few lines that steps read, spread over the log."""
        desktop = Desktop(log)
        try:
            results = json.loads(desktop.ask("results"))
            lines = []
            for hand in results["hands"][:: max(1, len(results["hands"]) // 3)]:
                lines.append(hand["first"] + 3)
                lines.append((hand["first"] + hand["last"]) // 2)
                lines.append(hand["last"])
            found = []
            for line in lines:
                if desktop.ask("line %d" % line) == "ok":
                    found.append(line)
            return found[:8]
        finally:
            desktop.close()

    def test_labels_are_the_desktop_labels(self):
        for log in self.logs:
            for line in self.lines_of(log):
                with self.subTest(log=os.path.basename(log), line=line):
                    self.open(log, "#line=%d" % line)
                    texts = self.browser.evaluate(
                        "[1,2,3,4,5,6].map(i => document.getElementById('label' + i).textContent)"
                        ".concat([handBox.value, turnBox.value])")
                    block = "".join("label%d %s\n" % (i + 1, escaped(t)) for i, t in enumerate(texts[:6]))
                    block += "hand %s\nturn %s\n" % (texts[6], texts[7])
                    self.assertEqual(block, labels_block(log, line))

    def test_big5_is_decoded_as_the_desktop_decodes_it(self):
        log = next(l for l in self.logs if l.endswith("odd_wind.csv"))
        self.open(log, "#line=7")
        shown = self.browser.evaluate("label1.textContent")
        self.assertEqual("label1 %s\n" % shown, labels_block(log, 7).splitlines(keepends=True)[0])
        self.assertEqual(shown, "\uf6b1\u98a8\u2593")
        browsers = self.browser.evaluate("new TextDecoder('big5').decode(new Uint8Array(%s))" % list(self.odd_wind))
        self.assertNotEqual(shown, browsers)

    def test_canvas_is_the_render_picture(self):
        for log in self.logs:
            for line in self.lines_of(log)[:3]:
                with self.subTest(log=os.path.basename(log), line=line):
                    self.open(log, "#line=%d" % line)
                    box = self.browser.evaluate(
                        "(r => ({x: r.left, y: r.top, width: r.width, height: r.height}))"
                        "(board.getBoundingClientRect())")
                    self.assertEqual((box["width"], box["height"]), (WIDTH, HEIGHT))
                    # The canvas alone: the labels and the banner lie over it as text.
                    self.browser.evaluate("document.querySelectorAll('.label, #banner, #standings')"
                                          ".forEach(e => { e.style.visibility = 'hidden'; })")
                    shot = png.read_png(self.browser.screenshot_png(box))
                    want = render(log, line, os.path.join(self.work, "want.png"))
                    self.assertEqual(shot[:2], want[:2])
                    total = 0
                    far = 0
                    blocks = [0] * ((WIDTH + BLOCK - 1) // BLOCK * ((HEIGHT + BLOCK - 1) // BLOCK))
                    across = (WIDTH + BLOCK - 1) // BLOCK
                    for y, (got_row, want_row) in enumerate(zip(shot[2], want[2])):
                        diffs = [abs(a - b) for a, b in zip(got_row, want_row)]
                        total += sum(diffs)
                        far += sum(1 for i in range(0, len(diffs), 3) if max(diffs[i:i + 3]) > FAR)
                        base = (y // BLOCK) * across
                        for x in range(0, WIDTH, BLOCK):
                            blocks[base + x // BLOCK] += sum(diffs[x * 3:(x + BLOCK) * 3])
                    mean = total / (WIDTH * HEIGHT * 3)
                    share = far / (WIDTH * HEIGHT)
                    worst = max(blocks) / (BLOCK * BLOCK * 3)
                    print("%s line %d: mean %.2f, far %.4f, worst block %.1f" %
                          (os.path.basename(log), line, mean, share, worst))
                    self.assertLessEqual(mean, MEAN_LIMIT)
                    self.assertLessEqual(share, FAR_LIMIT)
                    self.assertLessEqual(worst, BLOCK_LIMIT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
