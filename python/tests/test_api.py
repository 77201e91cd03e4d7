"""The module against the command line: positions, results, summary and audit agree with
--script, --results, --summary and --audit on the same logs; errors; threads; waits."""
import concurrent.futures
import json
import os
import subprocess
import sys

import pytest

import mahjong_replay
from conftest import PROGRAM, SOURCE, run


def script_states(log, steps):
    """The state block after each of `steps` steps, from --script --utf8."""
    out = run("--script", "--utf8", log, stdin=b"step\nstate\n" * steps).stdout.decode()
    # Summary lines come out between a step and the state block after it.
    blocks = out.split("run true\n")[1:]
    # A state block is 22 lines: the cursor, the table and five lines a seat.
    return ["".join(b[b.index("cursor round="):].splitlines(keepends=True)[:22]) for b in blocks]


def last_state(out):
    """The last state block of a --script output (summary lines may come before it)."""
    return "".join(out[out.rindex("cursor round="):].splitlines(keepends=True)[:22])


def out_tail(log, steps):
    """What --script says to the step after the last one."""
    out = run("--script", log, stdin=b"step\n" * (steps + 1)).stdout.decode(errors="replace")
    return out.splitlines()[-1]


def test_every_position_state_agrees_with_script(all_logs):
    for path in all_logs:
        positions = list(mahjong_replay.open(path).positions())
        expected = script_states(path, len(positions))
        assert len(expected) == len(positions), path
        assert out_tail(path, len(positions)) == "run false", path
        # Read as the walk goes, and again after it (replayed for positions passed).
        for p, state in zip(positions, expected):
            assert p.state() == state, (path, p)


def long_log(path, after_scores):
    """The lines of the log at `path`; with `after_scores`, each hand's score record is
    followed by a copy of the record before it, so that the hand no longer ends with its
    score: a replay started at the next hand then takes its credits from an earlier hand
    than the replay from the start has them from."""
    lines = path.read_bytes().split(b"\n")
    if not after_scores:
        return lines
    out = []
    for line in lines:
        out.append(line)
        if line.startswith(b"score,") and len(out) >= 2:
            out.append(out[-2])
    return out


@pytest.mark.parametrize("after_scores", [False, True])
def test_a_long_logs_walk_agrees_with_script(simulated_long, tmp_path, after_scores):
    # Some 280 hands; with records after the scores, a hand begins in another state than
    # a replay started at that hand would give it.
    path = tmp_path / "long.csv"
    path.write_bytes(b"\n".join(long_log(simulated_long, after_scores)))
    log = mahjong_replay.open(path)
    assert len(log.hands) >= 256
    positions = list(log.positions())
    assert out_tail(path, len(positions)) == "run false"
    expected = script_states(path, len(positions))
    assert len(expected) == len(positions)
    for i in range(0, len(positions), 997):
        assert positions[i].state() == expected[i], i


def test_positions_read_as_they_come_agree_with_those_read_later(simulated):
    log = mahjong_replay.open(simulated[0])
    live = [(p.line, p.hand, p.turn, p.record, p.state()) for p in log.positions()]
    later = [(p.line, p.hand, p.turn, p.record, p.state()) for p in list(log.positions())]
    assert live == later
    # The position before, read after the walk has moved on, while the walk's own
    # replay stands at the next; and a position read partly there and partly later.
    before, trailing, halves = None, [], []
    for p in log.positions():
        if before is not None:
            trailing.append((before.line, before.hand, before.turn, before.record, before.state()))
            halves.append((before.seats[2].hand, before.seats[2].discards))
        before = p
        p.record
    assert trailing == live[:-1]
    assert halves == [(p.seats[2].hand, p.seats[2].discards) for p in list(log.positions())[:-1]]
    # A second walk starts from the start again.
    assert [p.state() for p in log.positions()][:5] == [s[-1] for s in live[:5]]


def test_position_fields_follow_the_state_block(simulated):
    log = mahjong_replay.open(simulated[-1])
    for p in log.positions():
        state = p.state().splitlines()
        cursor = dict(kv.split("=") for kv in state[0].split()[1:])
        assert p.hand == int(cursor["round"]) + 1 and p.turn == int(cursor["turn"])
        table = dict(kv.split("=", 1) for kv in state[1].split()[1:])
        assert p.seat_to_act == int(table["seat"]) and p.tiles_left == int(table["remain"])
        for s, seat in enumerate(p.seats):
            block = state[2 + 5 * s: 7 + 5 * s]
            fields = dict(kv.split("=") for kv in block[0].split()[2:])
            assert (seat.score, seat.wind, seat.position) == (int(fields["credit"]), int(fields["wind"]),
                                                              int(fields["position"]))
            assert " ".join(["hand", *[t or "0" for t in seat.hand]]) == block[1]
            assert seat.drawn == (None if fields["draw"] == "-" else fields["draw"])
            door = "door" + "".join(" " + " ".join(m.tiles) + " |" for m in seat.melds)
            if "back" not in block[2]:
                assert door == block[2]
            assert " ".join(["bonus", *seat.bonus]) == block[3]
            assert " ".join(["discards", *[t + ("*" if taken else "") for t, taken in seat.discards]]) == block[4]
    # The record is the line the step read.
    lines = open(simulated[-1], "rb").read().decode("big5", errors="replace").splitlines()
    for p in list(log.positions())[:50]:
        assert p.record == lines[p.line - 1]


def test_hands_agree_with_results_json(all_logs):
    for path in all_logs:
        done = run("--results", "--format", "json", path, check=False)
        if done.returncode == 1 and b" holds no hand: " in done.stderr:
            continue  # no results to agree with
        assert done.returncode == 0, done.stderr
        expected = json.loads(done.stdout)
        assert mahjong_replay.open(path).hands == expected, path


def test_summary_agrees_with_the_command_line(all_logs):
    for path in all_logs:
        out = run("--summary", "--utf8", path).stdout.decode()
        assert mahjong_replay.open(path).summary() == out.splitlines(), path


def test_audit_agrees_with_the_command_line(all_logs):
    for path in all_logs:
        out = run("--audit", path, check=False).stdout.decode("utf-8", errors="replace").splitlines()
        prefix = f"{path}:"
        expected = []
        for line in out:
            if line.startswith(prefix):
                number, _, message = line[len(prefix):].partition(": ")
                if number.isdigit():
                    expected.append((int(number), message))
        got = mahjong_replay.open(path).audit()
        assert [(n, m) for n, m in got if n > 0] == expected, path


def test_a_log_from_bytes_replays_as_the_file(simulated):
    path = simulated[1]
    from_file = mahjong_replay.open(path)
    from_bytes = mahjong_replay.open(path.read_bytes())
    assert [p.state() for p in from_bytes.positions()] == [p.state() for p in from_file.positions()]
    assert from_bytes.hands == from_file.hands
    assert from_bytes.summary() == from_file.summary()


@pytest.mark.parametrize(
    "make, words",
    [
        (lambda d: d / "missing.csv", "No such file or directory"),
        (lambda d: d, "Is a directory"),
        (lambda d: (d / "utf8.csv").write_text("東風東,0,0\n", encoding="utf-8") and d / "utf8.csv", "Big5"),
    ],
)
def test_a_log_that_cannot_be_used_raises_the_programs_message(tmp_path, make, words):
    path = make(tmp_path)
    program = run("--results", path, check=False)
    assert program.returncode == 1
    message = program.stderr.decode().splitlines()[-1].removeprefix("mahjong-replay: ")
    with pytest.raises(mahjong_replay.LogError) as raised:
        mahjong_replay.open(path)
    assert str(raised.value) == message and words in message


@pytest.mark.parametrize(
    "make",
    [
        # A text that is no log, cut into "hands" at words it happens to hold.
        lambda d: (d / "notes.md").write_text(
            "# Notes\n\nA hand ends at its end line; the scores follow.\n\n- seat 0 wins\n", encoding="ascii"
        ) and d / "notes.md",
        lambda d: SOURCE / "tests" / "data" / "empty.csv",
        lambda d: SOURCE / "tests" / "data" / "faulty.csv",
    ],
    ids=["text", "empty", "faulty"],
)
def test_a_file_that_holds_no_hand_is_refused_as_the_program_refuses_it(tmp_path, simulated, make):
    path = make(tmp_path)
    for mode, use in (("--results", lambda: mahjong_replay.open(path).hands),
                      ("--stats", lambda: mahjong_replay.stats_partial([str(path)]))):
        program = run(mode, "--format", "json" if mode == "--results" else "partial", path, check=False)
        assert program.returncode == 1, mode
        message = program.stderr.decode().splitlines()[-1].removeprefix("mahjong-replay: ")
        assert " holds no hand: " in message, mode
        with pytest.raises(mahjong_replay.LogError) as raised:
            use()
        assert str(raised.value) == message, mode
    # Among several, --stats leaves it out and counts the others: the partial of those.
    among = run("--stats", "--format", "partial", *simulated, path, check=False)
    assert among.returncode == 1
    assert among.stdout.decode() == mahjong_replay.stats_partial([str(p) for p in simulated])


def test_loader_findings_are_messages(samples):
    faulty = [p for p in samples if p.name == "faulty.csv"][0]
    messages = mahjong_replay.open(faulty).messages
    assert messages and all(isinstance(n, int) and n > 0 and text for n, text in messages)


def test_jumps_agree_with_the_headless_commands(simulated):
    path = simulated[-1]
    log = mahjong_replay.open(path)
    for hand, turn in [(1, None), (2, 3), (3, 0), (1, 40)]:
        commands = f"hand {hand - 1}\n" + (f"turn {turn}\n" if turn is not None else "") + "state\n"
        expected = last_state(run("--script", "--utf8", path, stdin=commands.encode()).stdout.decode())
        kwargs = {"hand": hand} if turn is None else {"hand": hand, "turn": turn}
        assert log.position(**kwargs).state() == expected, (hand, turn)
    for line in (5, 30, 77):
        expected = last_state(run("--script", "--utf8", path, stdin=f"line {line}\nstate\n".encode()).stdout.decode())
        assert log.position(line=line).state() == expected, line
    with pytest.raises(IndexError):
        log.position(hand=999)
    with pytest.raises(IndexError):
        log.position(line=10**9)
    with pytest.raises(ValueError):
        log.position(hand=1, line=3)
    with pytest.raises(ValueError):
        log.position(hand=0)


def test_waits_and_unseen_agree_with_the_waits_command(samples):
    path = [p for p in samples if p.name == "waits.csv"][0]
    log = mahjong_replay.open(path)
    positions = list(log.positions())
    out = run("--script", path, stdin=b"step\nwaits\n" * len(positions)).stdout.decode().split("run true\n")[1:]
    for p, block in zip(positions, out):
        lines = block.splitlines()[:4]
        for seat in range(4):
            codes = lines[seat].split(" ", 2)[2:]
            expected = [] if codes == ["-"] else codes[0].split() if codes else []
            assert p.waits(seat) == expected
        unseen = p.unseen(0)
        assert len(unseen) == 34 and all(0 <= n <= 4 for n in unseen.values())


@pytest.mark.parametrize(
    "tiles, melds, waits",
    [
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A", 0, ["5A"]),         # a single wait
        ("1A2A3A 4B5B6B 7C7C7C 1D1D1D 2E2E2E 5A6A", 0, None),          # 17 tiles: no hand to wait
        ("2A3A 4B5B6B 7C7C7C 1D1D", 2, ["1A", "4A"]),                  # open ends beside the pair
        (["0E", "0E", "0E", "1E"], 4, ["1E"]),
        ("1A1A1A 2A3A4A 5A6A7A 8A8A8A 0D0D 3B4B", 0, ["2B", "5B"]),
    ],
)
def test_waits_of_a_hand(tiles, melds, waits):
    if waits is None:
        with pytest.raises(ValueError):
            mahjong_replay.waits(tiles, melds)
    else:
        assert mahjong_replay.waits(tiles, melds=melds) == waits


def test_separate_logs_replay_in_separate_threads(simulated):
    def states(path):
        return [p.state() for p in mahjong_replay.open(path).positions()]

    serial = [states(p) for p in simulated]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for _ in range(2):
            assert list(pool.map(states, simulated)) == serial
    # One log's walk and the jumps of another from several threads at once.
    log = mahjong_replay.open(simulated[-1])
    expected = log.position(hand=2, turn=5).state()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        got = list(pool.map(lambda _: log.position(hand=2, turn=5).state(), range(8)))
    assert got == [expected] * 8


def test_stats_partial_and_merge_agree_with_stats(simulated, tmp_path):
    partial = mahjong_replay.stats_partial([str(p) for p in simulated])
    assert partial == run("--stats", "--format", "partial", *simulated).stdout.decode()
    parts = [mahjong_replay.stats_partial([str(p)]) for p in simulated]
    assert mahjong_replay.stats_merge(parts) == partial
    for fmt in ("text", "json", "tsv"):
        expected = run("--stats", "--format", fmt, *simulated).stdout.decode()
        assert mahjong_replay.stats_merge(parts, format=fmt) == expected
    with pytest.raises(mahjong_replay.LogError):
        mahjong_replay.stats_partial([str(tmp_path / "missing.csv")])
    with pytest.raises(ValueError):
        mahjong_replay.stats_merge(["not a partial"])


def test_help_reads_well():
    text = mahjong_replay.__doc__
    assert "open(" in text
    assert mahjong_replay.open.__doc__ and mahjong_replay.Log.positions.__doc__



def peak_kilobytes(args):
    """The peak memory (kB) of one run of `args`, its output thrown away."""
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    assert child.returncode == 0, args
    return usage.ru_maxrss


def test_stats_partial_of_many_tiny_hands_keeps_no_entry(tmp_path):
    """Each hand's entry is folded into the sums as it is read: the count takes no more
    than replaying the log takes, whatever its number of hands."""
    drawn = b"\xac\x79\xa7\xbd"  # 流局
    seats = b"".join(b",%d,,,1A 2A,,,,,\n" % s for s in range(4))
    log = tmp_path / "tiny.csv"
    log.write_bytes(b",E\xad\xb7E,0,0,0\n" + seats + drawn + b"\n" + (b"1\n" + drawn + b"\n") * 600_000)
    probe = (
        "import resource, sys, mahjong_replay\n"
        "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "mahjong_replay.stats_partial([sys.argv[1]])\n"
        "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)\n"
    )
    grown = int(subprocess.run([sys.executable, "-c", probe, str(log)], capture_output=True, check=True).stdout)
    replay = peak_kilobytes([str(PROGRAM), "--summary", "--jobs", "1", str(log)])
    assert grown <= replay + 16 * 1024, (grown, replay)
