#!/usr/bin/env python3
"""Turns the runs scripts/bench collected into the table it prints and
writes to docs/PERFORMANCE.md: medians per figure, files per second, the
ratios to the raw-API and native floors, peak memory, and the targets."""
import os
import platform
import statistics
import subprocess
import sys
import time
from collections import defaultdict


def load(path):
    runs = defaultdict(lambda: defaultdict(list))
    for line in open(path):
        label, *pairs = line.split()
        for pair in pairs:
            key, value = pair.split("=")
            runs[label][key].append(float(value))
    return runs


def median(runs, label, key):
    values = runs.get(label, {}).get(key)
    return statistics.median(values) if values else None


def seconds(s):
    return "%.3f s" % s if s >= 0.1 else "%.1f ms" % (s * 1000)


def megabytes(b):
    return "%.1f MB" % (b / 1e6)


def ratio(a, b):
    return "%.2f ×" % (a / b) if a is not None and b else ""


def main(results, out, command, rounds):
    """Writes the document to `out`, or only prints the table when `out` is
    "-" (a partial run, whose figures are copied by hand)."""
    runs = load(results)
    rows = []  # figure, median, files/s, × raw, × native, memory
    checks = []  # target, value, met

    def row(name, label, raw=None, native=None, files=None, memory=True, per_file=False):
        s = median(runs, label, "seconds")
        if s is None:
            return None
        n = files or median(runs, label, "files")
        mem = median(runs, label, "peak_ws") if memory else None
        mem_text = ""
        if mem is not None:
            mem_text = megabytes(mem) + (" (%.0f B/file)" % (mem / n) if per_file and n else "")
        rows.append((name, seconds(s), "{:,.0f}".format(n / s) if n else "",
                     ratio(s, median(runs, raw, "seconds")) if raw else "",
                     ratio(s, median(runs, native, "seconds")) if native else "", mem_text))
        return s

    def baseline(name, label, files=None):
        s = median(runs, label, "seconds")
        if s is None:
            return
        n = files or median(runs, label, "files")
        rows.append(("  " + name, seconds(s), "{:,.0f}".format(n / s) if n else "", "", "", ""))

    def target(text, value, limit, unit="×"):
        if value is not None:
            checks.append((text, "%.2f %s" % (value, unit) if unit == "×" else "%.0f %s" % (value, unit),
                           "met" if value <= limit else "missed"))

    def over(a, b):
        sa, sb = median(runs, a, "seconds"), median(runs, b, "seconds")
        return sa / sb if sa and sb else None

    threads = median(runs, "scan.engine", "threads")
    row("scan, 200,000-file tree (Category::scan, %s listing threads)" % ("%.0f" % threads if threads else "?"),
        "scan.engine", "scan.raw", "scan.native")
    row("  the same, the pool forced to one thread", "scan.one", "scan.raw", "scan.native")
    baseline("raw FindFirstFileExW loop", "scan.raw")
    raw_threads = median(runs, "scan.rawthreads", "threads")
    row("  raw loop on %s threads sharing the folders, in no order" % ("%.0f" % raw_threads if raw_threads else "?"),
        "scan.rawthreads", "scan.raw", "scan.native", memory=False)
    baseline("native find -printf %s, summed", "scan.native", median(runs, "scan.raw", "files"))
    row("scan, every folder listing held up 1 ms (as a cold disk or a share), 4 listing threads", "scan.slow4",
        "scan.slow1")
    row("  the same, one listing thread", "scan.slow1")
    row("ravelmoss-cli scan --json, process start included", "scan.cli", "scan.rawprocess", memory=False)
    baseline("raw loop as a process of its own", "scan.rawprocess")
    target("scan ≤ 0.70 × raw listing loop", over("scan.engine", "scan.raw"), 0.70)
    target("scan with one listing thread ≤ 1.05 × raw listing loop", over("scan.one", "scan.raw"), 1.05)
    target("scan with listings held up 1 ms: 4 threads ≤ 0.35 × one", over("scan.slow4", "scan.slow1"), 0.35)
    target("ravelmoss-cli scan --json ≤ 0.85 × raw loop as its own process", over("scan.cli", "scan.rawprocess"), 0.85)
    target("scan ≤ 3.5 × native find", over("scan.engine", "scan.native"), 3.5)

    for size, label in (("200,000", "collect200k"), ("1,000,000", "collect1m")):
        row("collect, %s-file tree (collectFiles)" % size, label + ".engine", per_file=True)
    for label in ("collect1m.engine", "collect200k.engine"):
        mem, n = median(runs, label, "peak_ws"), median(runs, label, "files")
        if mem is not None and n:
            target("collect ≤ 60 B/file peak memory (%s files)" % "{:,.0f}".format(n), mem / n, 60, "B/file")
            break

    threads = median(runs, "space200k.engine", "threads")
    row("space map's size tree, 200,000-file tree (walkSpace, %s listing threads)"
        % ("%.0f" % threads if threads else "?"), "space200k.engine", "space.raw", per_file=True)
    row("  the same, the pool forced to one thread", "space200k.one", "space.raw", per_file=True)
    baseline("raw FindFirstFileExW loop", "space.raw")
    row("space map's size tree, 1,000,000-file tree (walkSpace)", "space1m.engine", per_file=True)
    row("ravelmoss-cli space --json of the 200,000-file tree, process start included", "space.cli",
        "space.rawprocess", memory=False)
    baseline("raw loop as a process of its own", "space.rawprocess")
    target("space walk ≤ 0.70 × raw listing loop", over("space200k.engine", "space.raw"), 0.70)
    target("space walk with one listing thread ≤ 1.05 × raw listing loop", over("space200k.one", "space.raw"), 1.05)
    target("ravelmoss-cli space --json ≤ 0.85 × raw loop as its own process", over("space.cli", "space.rawprocess"),
           0.85)
    grown = [median(runs, l + ".engine", k) for l in ("space200k", "space1m") for k in ("peak_ws", "files")]
    if None not in grown and grown[3] > grown[1]:
        target("space map ≤ 64 B/file (peak memory growth from 200,000 to 1,000,000 files)",
               (grown[2] - grown[0]) / (grown[3] - grown[1]), 64, "B/file")

    for n, text in ((2000, "2,000"), (20000, "20,000")):
        row("stage %s files into a batch (runClean, staged)" % text, "stage%d.engine" % n, "stage%d.raw" % n,
            "stage%d.native" % n)
        baseline("raw MoveFileExW loop, same layout", "stage%d.raw" % n)
        baseline("native rename loop", "stage%d.native" % n)
        target("stage %s ≤ 1.5 × raw MoveFileExW loop" % text, over("stage%d.engine" % n, "stage%d.raw" % n), 1.5)

    row("delete 20,000 files (runClean, direct)", "delete20000.engine", "delete20000.raw", "delete20000.native")
    row("  the same, as on Windows (no per-file name check)", "delete20000.windows", "delete20000.raw",
        "delete20000.native")
    baseline("raw DeleteFileW loop", "delete20000.raw")
    baseline("native unlink loop", "delete20000.native")
    target("delete ≤ 1.20 × raw DeleteFileW loop, as the engine runs on Windows",
           over("delete20000.windows", "delete20000.raw"), 1.20)
    target("delete ≤ 1.60 × raw DeleteFileW loop, under Wine (with its per-file name check)",
           over("delete20000.engine", "delete20000.raw"), 1.60)

    size = median(runs, "rules.load", "bytes")
    if size is not None:
        row("read, parse, bound and detect a rules file (%s entries, %s)"
            % ("{:,.0f}".format(median(runs, "rules.load", "files")), megabytes(size)), "rules.load")
        target("rules file parse and detect ≤ 300 ms", median(runs, "rules.load", "seconds") * 1000, 300, "ms")
    row("scan of a rule, 200,000-file tree (one RECURSE FileKey)", "rules.scan", "rules.raw")
    baseline("raw FindFirstFileExW loop", "rules.raw")
    target("rule scan ≤ 1.15 × raw listing loop", over("rules.scan", "rules.raw"), 1.15)

    row("file list of 200,000 files, opened and filled (the window's \"查看文件…\")", "preview.window")
    opened = median(runs, "preview.window", "open_us")
    if opened is not None:
        target("file list opens (\"正在列出文件…\" shown) ≤ 100 ms", opened / 1000, 100, "ms")
    row("ravelmoss-cli preview usertemp --json, same files, process start included", "preview.cli", memory=False)
    target("file list fills ≤ 1.5 × ravelmoss-cli preview --json", over("preview.window", "preview.cli"), 1.5)
    worst = median(runs, "ui.roundtrip", "worst_us")
    if worst is not None:
        highest = max(runs["ui.roundtrip"]["worst_us"])
        rows.append(("UI round trip during a 200,000-file scan (a step posted every 10 ms): worst, median",
                     "%.1f ms, %.1f ms" % (worst / 1000, median(runs, "ui.roundtrip", "median_us") / 1000),
                     "", "", "", "worst of all rounds %.1f ms" % (highest / 1000)))
        target("UI round trip during a 200,000-file scan ≤ 50 ms at its worst", worst / 1000, 50, "ms")
    layout = median(runs, "map.layout", "seconds")
    if layout is not None:
        rows.append(("treemap layout of 1,000,000 files, every file laid out at 1360×960 (%s tiles)"
                     % "{:,.0f}".format(median(runs, "map.layout", "tiles")), "%.1f ms" % (layout * 1000),
                     "", "", "", megabytes(median(runs, "map.layout", "peak_ws"))))
        rows.append(("  the same laid out again in the memory of the first (a resize, a new picture)",
                     "%.1f ms" % (median(runs, "map.layout", "again_us") / 1000), "", "", "", ""))
        rows.append(("  the window's picture: the layout cut at 6 px², every tile painted as a cushion",
                     "%.1f ms" % (median(runs, "map.layout", "picture_us") / 1000), "", "", "", ""))
        target("treemap layout, 1,000,000 files ≤ 100 ms", layout * 1000, 100, "ms")
    paint = median(runs, "map.repaint", "median_us")
    if paint is not None:
        rows.append(("full repaint of the map at 1360×960 from its cached bitmap: median, worst",
                     "%.2f ms, %.2f ms" % (paint / 1000, median(runs, "map.repaint", "worst_us") / 1000),
                     "", "", "", ""))
        target("full repaint at 1360×960 ≤ 16 ms", paint / 1000, 16, "ms")
    worst = median(runs, "map.roundtrip", "worst_us")
    if worst is not None:
        rows.append(("UI round trip while the space map walks 1,000,000 files: worst, median",
                     "%.1f ms, %.1f ms" % (worst / 1000, median(runs, "map.roundtrip", "median_us") / 1000),
                     "", "", "", "worst of all rounds %.1f ms" % (max(runs["map.roundtrip"]["worst_us"]) / 1000)))
        opened = median(runs, "map.roundtrip", "open_us")
        if opened is not None:
            rows.append(("  opening the space map's window (its panes and first paint), before the walk",
                         "%.1f ms" % (opened / 1000), "", "", "", ""))
        target("UI round trip during a 1,000,000-file walk ≤ 50 ms at its worst", worst / 1000, 50, "ms")
    row("scan, 200,000-file tree, no exclusion list", "exclusions.none")
    row("  the same, an empty exclusion list", "exclusions.empty", "exclusions.none")
    row("  the same, 50 exclusions (40 folders elsewhere, 10 file types in the tree)", "exclusions.50",
        "exclusions.none")
    target("scan with an empty exclusion list ≤ 1.02 × without one", over("exclusions.empty", "exclusions.none"), 1.02)
    target("scan with 50 exclusions ≤ 1.10 × without one", over("exclusions.50", "exclusions.none"), 1.10)

    row("duplicate search, 20,000 files (2 GB, 500 identical pairs), after its walk", "duplicates.engine",
        "duplicates.raw")
    baseline("raw loop: SHA-256 of just the paired files, read whole", "duplicates.raw")
    read, grouped = median(runs, "duplicates.engine", "bytes_read"), median(runs, "duplicates.engine", "group_bytes")
    if read and grouped:
        target("duplicate search reads ≤ 1.2 × the bytes of the duplicate groups", read / grouped, 1.2)
    target("duplicate search ≤ 1.3 × raw loop hashing just those groups",
           over("duplicates.engine", "duplicates.raw"), 1.3)

    for prefix, text in (("manifest", "100,000"), ("manifest1m", "1,000,000")):
        entries = median(runs, prefix + ".save", "files")
        size = median(runs, prefix + ".save", "bytes")
        if entries is None:
            continue
        row("saveManifest, %s entries (%s)" % (text, megabytes(size or 0)), prefix + ".save", prefix + ".write-raw")
        baseline("of which manifestJson (making the text)", prefix + ".text")
        baseline("raw write of the same bytes (create, write, flush)", prefix + ".write-raw", entries)
        row("loadManifests, %s entries" % text, prefix + ".load", prefix + ".read-raw")
        baseline("raw read of the same bytes", prefix + ".read-raw", entries)
        target("manifest save ≤ 3 × raw write (%s)" % text, over(prefix + ".save", prefix + ".write-raw"), 3)
        target("manifest load ≤ 3 × raw read (%s)" % text, over(prefix + ".load", prefix + ".read-raw"), 3)

    final = median(runs, "stage20000.engine", "manifest_bytes")
    written = median(runs, "stage20000.engine", "saved_bytes")
    journal = median(runs, "stage20000.engine", "journal_bytes") or 0
    if final and written:
        target("extra writes of the 20,000-file staged run (journal, saves beyond the final) ≤ 3 × final manifest",
               (written - final + journal) / final, 3)

    header = ("figure", "median", "files/s", "× raw API", "× native", "peak memory")
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(["---"] * len(header)) + "|"]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    target_lines = ["| target | measured | |", "|---|---|---|"] + ["| %s | %s | %s |" % c for c in checks]

    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    machine = "%s, %d cores, %s, %s, Linux %s" % (cpu, os.cpu_count(), wine, time.strftime("%Y-%m-%d"),
                                                platform.release())
    print("\n".join(lines + [""] + target_lines))
    if out == "-":
        return
    with open(out, "w") as f:
        f.write(DOC.format(command=command, rounds=rounds, machine=machine, table="\n".join(lines),
                           targets="\n".join(target_lines)))


DOC = """# Performance

Measured with

    {command}

on {machine}. Every figure is the median of {rounds} interleaved rounds,
each run a process of its own under one persistent wineserver, with warm
caches. "× raw API" compares with the plainest Win32 loop doing the same work
in the same program; "× native" with the same work done by Linux directly.
Peak memory is the peak working set the run added above its start.

{table}

{targets}

## Reading the figures

- The trees are synthetic: 200,000 files of 0 to 4 KB in 2,000 folders
  three levels deep, and flat folders of 2,000 and 20,000 files, made
  natively in the benchmark's own Wine prefix (`build/wineprefix-bench`).
- Stage and delete times include the walk that finds the files, for the
  engine and for the raw loops alike. The engine holds each folder open
  without delete sharing, opens every file relative to it without
  following links and acts through that handle; under Wine it also checks
  the kernel's name of each opened file (see below). The raw loops call
  `MoveFileExW` and `DeleteFileW` on the listed paths.
- Wine compares every new name in a folder with all existing names, so a
  rename into a folder that already holds n files costs time in proportion
  to n (NTFS indexes names). Staging 20,000 files into one batch folder
  therefore costs much more per file than staging 2,000, in the raw loop as
  much as in the engine; the native rename loop does not pay it.
- The raw manifest write flushes the file to the disk, as `saveManifest`
  does: both must survive a crash. The extra-writes figure is the bytes the
  run wrote to keep its record beyond the final manifest's size: the batch
  journal (each group of files written down and flushed before it moves)
  and any manifest save before the last.
- `--large` adds the collection of a 1,000,000-file tree (10,000 folders)
  and the save and load of a 1,000,000-entry manifest.
- The space map's figures: its walk of the 200,000-file tree against the
  same raw loop as the scan, and of a 1,000,000-file tree (10,000 folders
  of 100 files) for its memory; the treemap laid out from a size tree of
  1,000,000 files built in memory (10,000 folders, sizes from bytes to
  gigabytes), so the figure is the layout's alone; the round trip while
  the window walks the 1,000,000-file tree on disk, timed from the walk's
  start, with the window's opening (its panes and first paint) given
  apart.

## Where the engine stays above its floor, and why

- **Scan against native `find`.** The engine's scan is within a few per
  cent of the plainest `FindFirstFileExW` loop, which is Wine's own cost of
  listing folders (about 2 s for the 200,000-file tree in every run so
  far). Native `find` took 0.35 s on this machine and 0.79 s on the
  machine of the first run, so the ratio to native depends on the machine
  and on Wine more than on the engine.
- **Scan on several threads under Wine.** Wine 8 lists a folder under one
  lock per process: inside it are the read of the folder, one `lstat` and
  one `getxattr` (the DOS attributes) per entry and a call to the Wine
  server, and a second call under the same lock, with another server call,
  answers "no more files". Outside it are only the folder's open, the
  handing over of its descriptor and its close (a server call each) and
  the copying of entries (seen with `strace` of one listing). A counting
  build of the pool showed each of two threads listing about half of the
  2,111 folders with under 10 ms of waiting per walk: the pool keeps every
  thread listing, and what a second thread cannot gain is Wine's lock.
  The raw loop on two threads sharing the folders in no order is the
  ceiling of any pool here, and the engine is measured against it. Where
  each listing waits on the disk or the network, the waits overlap: the
  figure with every listing held up 1 ms shows it. The pool's threads wait
  for one another through Windows' slim lock and condition variable, which
  Wine keeps inside the process; the C++ runtime's mutex and condition
  variable wait through the Wine server, and a hand-off between two
  threads measured about thirty times dearer with them.
- **The space walk and its console on several threads.** The same lock
  holds: `../shared/tools/parallel-listing.c`, a plain `FindFirstFileExW`
  loop listing two 100,000-file trees one after the other or on two
  threads at once, took 1.81–1.91 s on one thread and 1.86–2.03 s on two
  on this machine (three runs each, by turns, 2026-12-18): 0.97–1.06 ×.
  No pool can list faster than that here, so the walk's ratio to the raw
  loop stays near 1 × however its threads share the folders, and so does
  `ravelmoss-cli space --json` against the raw loop as a process. With
  every listing held up 1 ms the waits overlap, but the listings
  themselves still take their turns under the lock: 4 threads cannot take
  less than the listings' own time, the raw loop's, against one thread's
  listings and waits together.
- **The treemap and fresh memory.** On this machine the first write to a
  page of new memory costs about 10 µs (48 MB written once took 130 ms,
  natively as under Wine, and 2 ms the second time). The layout therefore
  keeps no tile per entry: it hands each tile to the painter as it makes
  it and keeps 8 bytes an entry (the node and its area) and one record per
  opened folder, from which the view finds the tile under the pointer by
  placing one folder's entries again. Laying out again in memory the
  first layout touched is the figure for a resize or a new picture during
  the walk.
- **The UI thread during the space walk.** A list view's paint under Wine
  costs about 15 ms for a dozen rows when the machine is idle, and two or
  three times that while the walk keeps both cores busy. The folder tree
  refreshes four times a second during the walk and paints again only the
  rows whose text changed; the rows of finished folders stay as they are.
- **Delete.** The engine opens each file relative to its held folder
  without following links, marks the handle for deletion and closes it,
  as Windows' own `DeleteFileW` opens, marks and closes. Wine does not
  honour "without following links" for a Unix link to a file: the link
  opens as its target, and deleting through that handle deletes the
  target. So under Wine, and only there, the engine also asks the kernel's
  name of every file it opened (`NtQueryObject`) and refuses one that is
  not the folder's entry. The marking cannot ride on the open
  (delete-on-close): the name is known only once the file is open, and
  Wine cannot take a delete-on-close back. Wine's own `DeleteFileW` is two
  calls to the Wine server (an open with delete-on-close, and the close;
  it deletes a link's target), the engine's checked delete four. The table
  therefore gives delete twice: as the engine runs on Windows (measured
  under Wine with the check left out, which is safe here because the
  benchmark's trees hold no links), and as it runs under Wine, with the
  check. The checked figure swings more than any other from run to run
  (1.1 × to 1.8 × in full runs on this machine, more in a fresh prefix
  where Wine's own deletes are cheaper): the name query costs the same
  whatever the delete itself costs.
- **Staging** pays the same check under Wine, but a rename there costs
  far more than the check, and the engine's rename relative to the held
  batch folder measures a little cheaper here than `MoveFileExW` on the
  path.
- **Manifest save** makes the text straight from the UTF-16 paths,
  sixteen characters at a time where a path is plain ASCII, and writes it
  whole and flushed, as the raw write does. What is left above the raw
  write is making those bytes and touching the fresh memory they fill.
- **Manifest load.** A manifest in the exact layout the program writes is
  read by a line reader of its own, in blocks of 256 KiB (no limit on the
  file's size): each line is matched against the text the writer puts
  there, paths are decoded sixteen bytes at a time and widened without a
  call into the system. Any other file (another layout, damage, a foreign
  edit) is read again from its start by the general streaming JSON reader
  (nlohmann-json's SAX interface, about 120 MB/s here), which decides every
  such file as before. Parsing is now a small part of the load: most of
  what stays above the raw read is making two `std::wstring`s per entry
  (Wine's heap takes about 90 ns an allocation) and the first touch of the
  memory they fill, which the raw read, copying into one buffer, does not
  pay. The margin to 3 × is therefore thin on a busy machine.
"""

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4])
