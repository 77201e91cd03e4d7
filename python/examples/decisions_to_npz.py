#!/usr/bin/python3
"""The training arrays of every log of a folder, one .npz file per log, written by a pool
of worker processes (the module releases the GIL, but a process each also spreads the
memory of large logs).

    python3 decisions_to_npz.py FOLDER OUT_FOLDER [--jobs N] [--seat S]

Each OUT_FOLDER/NAME.npz holds the columns of Log.decisions(); numpy.load() reads them back.
"""
import argparse
import concurrent.futures
import os
import pathlib

import numpy

import mahjong_replay


def convert(job):
    path, out, seat = job
    log = mahjong_replay.open(path)
    arrays = log.decisions(seat=seat)
    numpy.savez_compressed(out, **arrays)
    return path, len(arrays["line"]), log.decisions_skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seat", type=int, choices=range(4))
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    jobs = [(str(p), str(args.out / (p.stem + ".npz")), args.seat) for p in sorted(args.folder.glob("*.csv"))]
    rows = skipped = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for path, n, left_out in pool.map(convert, jobs):
            rows += n
            skipped += left_out
    print(f"{len(jobs)} logs, {rows} decisions, {skipped} left out as unreadable")


if __name__ == "__main__":
    main()
