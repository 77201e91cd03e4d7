"""Shared fixtures: the program and the simulator of the build, and the logs the module is
checked on (the sample games, the fixture logs and freshly simulated ones)."""
import os
import pathlib
import subprocess

import pytest

BIN = pathlib.Path(os.environ.get("MAHJONG_BIN", "build/bin"))
SOURCE = pathlib.Path(os.environ.get("MAHJONG_SOURCE", "."))
PROGRAM = BIN / "mahjong-replay"
SIMULATE = BIN / "simulate"


def run(*args, stdin=None, check=True):
    """The program's standard output as bytes."""
    done = subprocess.run([str(PROGRAM), *map(str, args)], input=stdin, capture_output=True, check=False)
    if check and done.returncode != 0:
        raise AssertionError(f"{args}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done


def simulate(path, *args):
    subprocess.run([str(SIMULATE), *map(str, args), "--out", str(path)], check=True, capture_output=True)
    return path


@pytest.fixture(scope="session")
def simulated(tmp_path_factory):
    """A few simulated logs: short ones of several seeds and one of a whole game."""
    folder = tmp_path_factory.mktemp("simulated")
    logs = [simulate(folder / f"seed{seed}.csv", "--seed", seed, "--hands", 3) for seed in (3, 5, 8)]
    logs.append(simulate(folder / "game.csv", "--seed", 11, "--winds", 1))
    return logs


@pytest.fixture(scope="session")
def simulated_long(tmp_path_factory):
    """A simulated log of some 280 hands."""
    return simulate(tmp_path_factory.mktemp("long") / "long.csv", "--seed", 4, "--games", 12)


@pytest.fixture(scope="session")
def samples():
    logs = sorted((SOURCE / "assets" / "logs").glob("*.csv"))
    logs += [SOURCE / "tests" / "data" / name for name in ("two_hands.csv", "faulty.csv", "waits.csv", "empty.csv")]
    return logs


@pytest.fixture(scope="session")
def all_logs(samples, simulated):
    return samples + simulated
