#!/usr/bin/python3
"""--stats over a folder of logs with Dask: each task reads a batch of files into a partial
(mahjong_replay.stats_partial), the partials are added up (stats_merge) and printed as
--stats prints them.

    python3 dask_stats.py FOLDER [--workers N] [--format text|json|tsv|partial]
    python3 dask_stats.py FOLDER --scheduler tcp://scheduler:8786

Without --scheduler a LocalCluster of N worker processes is started here; with it the work
goes to that cluster's workers, which need the module installed and the files at the same
paths.
"""
import argparse
import pathlib

import dask.bag
import distributed

import mahjong_replay


def partial_of(paths):
    return mahjong_replay.stats_partial(list(paths))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--scheduler", help="a running cluster's scheduler address")
    parser.add_argument("--format", default="text", choices=["text", "json", "tsv", "partial"])
    args = parser.parse_args()

    # The folder's *.csv files, as --stats FOLDER takes them (not those starting with '.').
    paths = sorted(str(p) for p in args.folder.glob("*.csv") if p.is_file() and not p.name.startswith("."))
    if args.scheduler:
        client = distributed.Client(args.scheduler)
    else:
        cluster = distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                           processes=True, dashboard_address=None)
        client = distributed.Client(cluster)
    with client:
        bag = dask.bag.from_sequence(paths, npartitions=max(1, min(len(paths), 8 * args.workers)))
        partials = bag.map_partitions(lambda part: [partial_of(part)]).compute()
    print(mahjong_replay.stats_merge(partials, format=args.format), end="")


if __name__ == "__main__":
    main()
