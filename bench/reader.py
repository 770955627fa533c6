#!/usr/bin/env python3
"""Benchmark of the file reader: `voxira-trace chunks --count` on three
generated files of about 64 MiB (prose, text without a sentence end, one line
of sentences joined by lone LFs) against `wc -l` on the same file, runs
alternated, medians compared. Also the reader's peak memory on each file.

  bench/reader.py [--build build] [--size MIB] [--runs N] [--keep DIR]

Targets: at most 10 times the time of `wc -l` on every file, and under
16 MiB of peak memory on the prose file.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(cmd):
    """Peak resident memory of one run of |cmd|, measured in a fresh child."""
    probe = ("import resource, subprocess, sys;"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True);"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe] + cmd, capture_output=True, text=True,
                         check=True)
    return int(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--size", type=int, default=64, help="MiB per file")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--keep", help="folder for the files (kept)")
    args = parser.parse_args()

    trace = os.path.join(args.build, "voxira-trace")
    folder = args.keep or tempfile.mkdtemp(prefix="voxira-bench-")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_texts.py"), folder,
                    str(args.size * 1024 * 1024)], check=True)

    failed = False
    print(f"{'file':<12} {'wc -l':>9} {'voxira':>9} {'ratio':>6} {'peak':>9}  chunks")
    for name in ("prose.txt", "noend.txt", "lfline.txt"):
        path = os.path.join(folder, name)
        reader = [trace, "chunks", "--count", path]
        wc = ["wc", "-l", path]
        wall(wc), wall(reader)  # warm the page cache
        wc_times, reader_times = [], []
        for _ in range(args.runs):
            wc_times.append(wall(wc))
            reader_times.append(wall(reader))
        wc_median = statistics.median(wc_times)
        reader_median = statistics.median(reader_times)
        ratio = reader_median / wc_median
        peak = peak_kib(reader)
        counts = subprocess.run(reader, capture_output=True, text=True, check=True).stdout.split()
        print(f"{name:<12} {wc_median * 1000:7.1f}ms {reader_median * 1000:7.1f}ms "
              f"{ratio:6.1f} {peak / 1024:7.1f}MiB  {counts[0]} of {counts[1]} bytes")
        failed |= ratio > 10 or (name == "prose.txt" and peak > 16 * 1024)
    if not args.keep:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
    print("targets met" if not failed else "targets missed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
