"""The review through the module: the options at a position against --script's
`efficiency`, the shanten of a hand, and the training arrays (their shapes and types on
every log, and the first rows of the sample game worked out by hand from its lines)."""
import numpy
import pytest

import mahjong_replay
from conftest import SOURCE, run

pytestmark = pytest.mark.skipif(not hasattr(mahjong_replay.Log, "decisions"),
                                reason="the module was built without the review")

COLUMNS = {
    "seat": (numpy.uint8, ()), "hand": (numpy.uint8, (34,)), "discards": (numpy.uint8, (4, 34)),
    "melds": (numpy.uint8, (4, 34)), "unseen": (numpy.uint8, (34,)), "scores": (numpy.int32, (4,)),
    "turn": (numpy.int32, ()), "tiles_left": (numpy.int32, ()), "discard": (numpy.uint8, ()),
    "line": (numpy.int64, ()),
}
CODES = [f"{r}{s}" for s in "ABC" for r in range(9)] + ["0D", "1D", "2D", "0E", "1E", "2E", "3E"]


def kind(code):
    return CODES.index(code)


def option_line(o):
    accepts = ",".join(o["accepts"]) or "-"
    return f"option {o['tile']} shanten={o['shanten']} accepted={o['accepted']} accepts={accepts}"


def test_efficiency_agrees_with_the_efficiency_command(samples, simulated):
    for path in samples + simulated[:1]:
        log = mahjong_replay.open(path)
        positions = list(log.positions())
        out = run("--script", path, stdin=b"step\nefficiency\n" * len(positions)).stdout.decode(errors="replace")
        blocks = out.split("run true\n")[1:]
        assert len(blocks) == len(positions), path
        for p, block in zip(positions, blocks):
            # The summary lines a step writes come among them.
            expected = [line for line in block.split("run false\n")[0].splitlines()
                        if line.startswith("option ") or line == "efficiency -"]
            by_seat = [p.efficiency(seat) for seat in range(4)]
            # One seat at most is between its draw or claim and its discard.
            pending = [options for options in by_seat if options]
            assert len(pending) <= 1, (path, p.line)
            got = [option_line(o) for o in pending[0]] if pending else ["efficiency -"]
            assert got == expected, (path, p.line)
    # A jump answers as the walk does at the same line, asked after other jumps too.
    log = mahjong_replay.open(SOURCE / "assets" / "logs" / "test2.csv")
    walked = next(p for p in log.positions() if p.efficiency(3))
    at = log.position(line=walked.line)
    log.position(hand=1)
    assert at.efficiency(3) == walked.efficiency(3)
    assert [o["tile"] for o in at.efficiency(3)][:3] == ["1D", "2E", "3E"]
    assert at.efficiency(0) == []
    with pytest.raises(IndexError):
        at.efficiency(4)


@pytest.mark.parametrize(
    "tiles, melds, shanten",
    [
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A5A", 0, -1),         # complete
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A", 0, 0),            # ready on 5A
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A6A", 0, 0),          # 17 tiles, one to let go
        ("2A3A 4B5B6B 7C7C7C 1D1D", 2, 0),
        (["0E", "0E", "0E", "1E", "1E"], 4, -1),
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E", 0, None),            # 15 tiles: no size of hand
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A", 1, None),         # too many with a meld
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 0F", 0, None),         # a bonus tile
    ],
)
def test_shanten_of_a_hand(tiles, melds, shanten):
    assert mahjong_replay.shanten(tiles, melds=melds) == shanten


def test_shanten_of_what_is_no_tile_raises():
    with pytest.raises(ValueError):
        mahjong_replay.shanten("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 9A")


def test_columns_have_their_types_and_shapes(all_logs):
    for path in all_logs:
        log = mahjong_replay.open(path)
        arrays = log.decisions()
        n = len(arrays["line"])
        assert set(arrays) == set(COLUMNS)
        for name, (dtype, shape) in COLUMNS.items():
            assert arrays[name].dtype == dtype and arrays[name].shape == (n, *shape), (path, name)
        if n:
            # Each row's hand holds its discard, and 17 tiles less 3 for each meld of the decider.
            rows = numpy.arange(n)
            assert (arrays["hand"][rows, arrays["discard"]] > 0).all()
            assert (numpy.diff(arrays["line"]) > 0).all() or path.name == "faulty.csv"
        seats = [log.decisions(seat=s) for s in range(4)]
        assert sum(len(s["line"]) for s in seats) == n
        assert all((s["seat"] == i).all() for i, s in enumerate(seats))


def test_rows_are_the_same_in_any_number_of_threads(simulated_long):
    # In one thread the replay and the review run one after the other; in more, the review
    # reads parts of the hands apart, which must meet without a row lost or doubled.
    log = mahjong_replay.open(simulated_long)
    one = log.decisions()
    skipped = log.decisions_skipped
    for threads in (2, 5, 0):
        many = log.decisions(threads=threads)
        assert log.decisions_skipped == skipped, threads
        for name, column in one.items():
            assert numpy.array_equal(many[name], column), (threads, name)
    with pytest.raises(ValueError):
        log.decisions(threads=-1)


def test_first_rows_of_the_sample_game():
    log = mahjong_replay.open(SOURCE / "assets" / "logs" / "test2.csv")
    d = log.decisions()
    assert log.decisions_skipped == 0
    # Line 7: seat 3 lets 3C go from the 16 tiles of its draw record and the 1A it drew.
    assert (d["line"][0], d["seat"][0], d["discard"][0], d["turn"][0]) == (7, 3, kind("3C"), 1)
    held = "0A 1A 4A 5A 6A 2B 2B 7B 7B 8B 3C 6C 6C 1D 2E 3E 1A".split()
    assert d["hand"][0].tolist() == [held.count(c) for c in CODES]
    assert not d["discards"][0].any() and not d["melds"][0].any() and not d["scores"][0].any()
    assert d["unseen"][0][kind("1A")] == 2 and d["unseen"][0][kind("3C")] == 3 and d["unseen"][0][kind("0B")] == 4
    # Line 10: seat 0 lets 4C go; seat 3's 3C lies in the pile of the seat before it, last.
    assert (d["line"][1], d["seat"][1], d["discard"][1]) == (10, 0, kind("4C"))
    assert d["discards"][1][3][kind("3C")] == 1 and d["discards"][1].sum() == 1
    # Line 12: seat 1 chowed that 4C and lets 0C go: the chow's tiles are its melds.
    assert (d["line"][2], d["seat"][2], d["discard"][2]) == (12, 1, kind("0C"))
    assert d["melds"][2][0].tolist() == [int(c in ("3C", "4C", "5C")) for c in CODES]
    assert d["discards"][2][3][kind("4C")] == 0  # claimed, not a discard of seat 0 any more
    # The tiles left fall with the draws.
    assert d["tiles_left"][0] > d["tiles_left"][2]
    position = log.position(line=12)
    assert d["tiles_left"][2] == position.tiles_left


def test_rows_and_skipped_agree_with_the_reviews_counts(samples, simulated):
    """Per seat, the rows are --review's readable decisions and the skipped its unreadable."""
    fixture = SOURCE / "tests" / "data" / "review" / "losses.csv"
    for path in [fixture] + samples[:3] + simulated[:1]:
        out = run("--review", path).stdout.decode(errors="replace")
        log = mahjong_replay.open(path)
        skipped = 0
        for seat in range(4):
            summary = next(line for line in out.splitlines() if f": p{seat}: " in line)
            decisions, unreadable = (int(summary.split(f": p{seat}: ")[1].split()[i]) for i in (0, 2))
            rows = log.decisions(seat=seat)
            assert (len(rows["line"]), log.decisions_skipped) == (decisions - unreadable, unreadable), (path, seat)
            skipped += unreadable
        log.decisions()
        assert log.decisions_skipped == skipped
        if path == fixture:
            assert skipped == 3  # the fixture's unreadable decisions, of three seats
