"""The Dask example on a LocalCluster of several worker processes gives what --stats gives."""
import subprocess
import sys

from conftest import SOURCE, run, simulate


def test_dask_stats_on_a_local_cluster_agrees_with_stats(tmp_path):
    folder = tmp_path / "logs"
    (folder / "more").mkdir(parents=True)
    for seed in range(1, 9):
        simulate(folder / f"{seed:03}.csv", "--seed", seed, "--games", 1)
    # Not in the folder itself: --stats FOLDER leaves it out, and so does the example.
    simulate(folder / "more" / "deep.csv", "--seed", 99, "--hands", 5)
    for fmt in ("text", "json"):
        done = subprocess.run(
            [sys.executable, str(SOURCE / "python" / "examples" / "dask_stats.py"), str(folder),
             "--workers", "3", "--format", fmt],
            capture_output=True, text=True, timeout=240)
        assert done.returncode == 0, done.stderr
        assert done.stdout == run("--stats", "--format", fmt, folder).stdout.decode()
