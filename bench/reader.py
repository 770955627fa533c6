#!/usr/bin/env python3
"""Benchmark of the file reader: `voxira-trace chunks --count` on three
generated files of about 64 MiB (prose, text without a sentence end, one line
of sentences joined by lone LFs) against `wc -l` on the same file, runs
alternated, medians compared. Also the reader's peak memory on each file.

  bench/reader.py [--build build] [--baseline OTHER-TRACE] [--size MIB]
                  [--runs N] [--keep DIR]

--baseline names a second voxira-trace (an older build, say) that is timed in
the same alternation, so that before and after are measured side by side.

Then the same prose as UTF-8 and as UTF-16LE with its byte-order mark (a
UTF-16 file of about the given size, so half as much text), once as it is and
once with some words in other scripts (accented Latin, Cyrillic, CJK):
reading time and peak memory of each pair, side by side.

Targets: at most 20 times the time of `wc -l` on every file (the reader's
loops are plain: it runs thousands of times faster than speech), and at most
8 MiB of peak memory on the prose file; for UTF-16, at most twice the time
of the same text in UTF-8 and at most 2 MiB more peak memory.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_RATIO = 20
MAX_PROSE_PEAK_KIB = 8 * 1024
MAX_UTF16_TIME_RATIO = 2
MAX_UTF16_EXTRA_PEAK_KIB = 2 * 1024
# Words of the prose put in other scripts for the second pair of files.
WORLD_WORDS = {"the": "thé", "water": "вода", "people": "люди", "time": "时间", "day": "日",
               "window": "fenêtre", "reading": "читая", "program": "程序"}


def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(cmd):
    """Peak resident memory of |cmd| itself, in KiB.

    GNU time forks from its own small process image, so the figure is the
    program's alone. A child started from Python would inherit Python's
    resident pages until it execs, and they would count towards its peak.
    """
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def write_encodings(folder, prose_path, size):
    """The same text as UTF-8 and UTF-16LE: (label, UTF-8 file, UTF-16 file)."""
    with open(prose_path, "rb") as prose:
        text = prose.read(size // 2).decode("latin-1")
    text = text[:text.rfind("\r\n") + 2]
    world = " ".join(WORLD_WORDS.get(w, w) for w in text.split(" "))
    pairs = []
    for label, body in (("ascii", text), ("world", world)):
        # The UTF-16 file keeps to about |size| bytes.
        while len(body) * 2 > size:
            body = body[:body.rfind("\r\n", 0, len(body) - 2) + 2]
        utf8 = os.path.join(folder, f"{label}-utf8.txt")
        utf16 = os.path.join(folder, f"{label}-utf16.txt")
        with open(utf8, "wb") as out:
            out.write(body.encode("utf-8"))
        with open(utf16, "wb") as out:
            out.write(b"\xff\xfe" + body.encode("utf-16-le"))
        pairs.append((label, utf8, utf16))
    return pairs


def compare_encodings(trace, pairs, runs):
    """Times and peaks of UTF-8 against UTF-16, alternated; True when met."""
    met = True
    print(f"\n{'text':<6} {'UTF-8':>17} {'UTF-16':>17} {'time ratio':>11} {'extra peak':>11}")
    for label, utf8, utf16 in pairs:
        readers = [[trace, "chunks", "--count", path] for path in (utf8, utf16)]
        for reader in readers:
            wall(reader)
        times = [[], []]
        for _ in range(runs):
            for t, reader in zip(times, readers):
                t.append(wall(reader))
        medians = [statistics.median(t) for t in times]
        peaks = [statistics.median(peak_kib(r) for _ in range(3)) for r in readers]
        counts = [subprocess.run(r, capture_output=True, text=True, check=True).stdout.split()
                  for r in readers]
        ratio = medians[1] / medians[0]
        extra = peaks[1] - peaks[0]
        sizes = [os.path.getsize(p) / 2**20 for p in (utf8, utf16)]
        print(f"{label:<6} {medians[0] * 1000:7.1f}ms {peaks[0] / 1024:5.1f}MiB "
              f"{medians[1] * 1000:7.1f}ms {peaks[1] / 1024:5.1f}MiB {ratio:10.2f}x "
              f"{extra / 1024:+9.2f}MiB  files {sizes[0]:.1f} and {sizes[1]:.1f} MiB")
        if counts[0] != counts[1]:
            print(f"{label}: the two files give different chunks: {counts[0]} {counts[1]}")
            met = False
        met &= ratio <= MAX_UTF16_TIME_RATIO and extra <= MAX_UTF16_EXTRA_PEAK_KIB
    return met


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--baseline", help="another voxira-trace to time alongside")
    parser.add_argument("--size", type=int, default=64, help="MiB per file")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--keep", help="folder for the files (kept)")
    args = parser.parse_args()

    programs = [("voxira", os.path.join(args.build, "voxira-trace"))]
    if args.baseline:
        programs.append(("baseline", args.baseline))
    folder = args.keep or tempfile.mkdtemp(prefix="voxira-bench-")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_texts.py"), folder,
                    str(args.size * 1024 * 1024)], check=True)

    failed = False
    print(f"{'file':<12} {'program':<9} {'wc -l':>9} {'time':>9} {'ratio':>6} {'peak':>9}  chunks")
    for name in ("prose.txt", "noend.txt", "lfline.txt"):
        path = os.path.join(folder, name)
        wc = ["wc", "-l", path]
        readers = [[trace, "chunks", "--count", path] for _, trace in programs]
        wall(wc)  # warm the page cache and the programs
        for reader in readers:
            wall(reader)
        wc_times, reader_times = [], [[] for _ in readers]
        for _ in range(args.runs):
            wc_times.append(wall(wc))
            for times, reader in zip(reader_times, readers):
                times.append(wall(reader))
        wc_median = statistics.median(wc_times)
        for (label, _), reader, times in zip(programs, readers, reader_times):
            median = statistics.median(times)
            ratio = median / wc_median
            peak = statistics.median(peak_kib(reader) for _ in range(3))
            counts = subprocess.run(reader, capture_output=True, text=True,
                                    check=True).stdout.split()
            print(f"{name:<12} {label:<9} {wc_median * 1000:7.1f}ms {median * 1000:7.1f}ms "
                  f"{ratio:6.1f} {peak / 1024:7.1f}MiB  {counts[0]} of {counts[1]} bytes")
            if label == "voxira":
                failed |= ratio > MAX_RATIO
                failed |= name == "prose.txt" and peak > MAX_PROSE_PEAK_KIB
    pairs = write_encodings(folder, os.path.join(folder, "prose.txt"), args.size * 1024 * 1024)
    failed |= not compare_encodings(programs[0][1], pairs, args.runs)
    if not args.keep:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
    print("targets met" if not failed else "targets missed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
