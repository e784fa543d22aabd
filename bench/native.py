#!/usr/bin/env python3
"""Native side of the benchmark: makes the synthetic trees (much faster
from Linux than from a Windows program under Wine) and runs the native
floors the Windows figures are compared with. Prints one key=value line
per timed figure, like ravelmoss-bench."""
import os
import random
import sys
import time


def make_tree(root, files, fan):
    """`files` files of 0 to 4 KB spread evenly over the leaf folders of a
    tree whose levels have `fan` folders each (10 10 20: 2,000 leaves)."""
    leaves = [root]
    for width in fan:
        leaves = [os.path.join(parent, "d%02d" % i) for parent in leaves for i in range(width)]
    rng = random.Random(7)
    zeros = bytes(4096)
    # A month old, so that a program run with its recent-files guard on
    # (ravelmoss-cli) visits every file, as the bench program does.
    old = time.time() - 30 * 86400
    for leaf in leaves:
        os.makedirs(leaf, exist_ok=True)
    for n in range(files):
        path = os.path.join(leaves[n % len(leaves)], "f%07d.tmp" % n)
        with open(path, "wb") as f:
            f.write(zeros[: rng.randint(0, 4096)])
        os.utime(path, (old, old))


def make_flat(folder, files):
    make_tree(folder, files, [])


def make_rules(path, entries):
    """A rules file in the winapp2.ini format of `entries` entries, about
    450 bytes each as in the real file: detection by a folder or a registry
    key, FileKeys in the user's folders and in the system's, RegKeys."""
    rng = random.Random(11)
    groups = [3021, 3022, 3023, 3024, 3025, 3026, 3029, 3006]
    lines = ["; Version: bench", "; # of entries: %d" % entries, ""]
    for i in range(entries):
        vendor, app = "Vendor%03d" % (i % 500), "Program %04d" % i
        lines.append("[%s %s *]" % (vendor, app))
        lines.append("LangSecRef=%d" % groups[i % len(groups)])
        if i % 2:
            lines.append("Detect=HKCU\\Software\\%s\\%s" % (vendor, app))
        else:
            lines.append("DetectFile=%%LocalAppData%%\\%s\\%s" % (vendor, app))
        if i % 10 == 0:
            lines.append("Warning=This also removes the saved sessions of %s." % app)
        lines.append("FileKey1=%%LocalAppData%%\\%s\\%s\\User Data\\*\\*Cache*|*.*|RECURSE" % (vendor, app))
        lines.append("FileKey2=%%AppData%%\\%s\\%s\\Logs|*.log;*.txt;*.old" % (vendor, app))
        lines.append("FileKey3=%%ProgramFiles%%\\%s\\%s\\Updates|*.*|REMOVESELF" % (vendor, app))
        lines.append("ExcludeKey1=FILE|%%LocalAppData%%\\%s\\%s\\|settings.ini" % (vendor, app))
        for k in range(rng.randint(1, 2)):
            lines.append("RegKey%d=HKCU\\Software\\%s\\%s\\Recent%d" % (k + 1, vendor, app, k))
        lines.append("")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines))


def all_files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            yield os.path.join(folder, name)


def report(start, files):
    print("seconds=%.6f files=%d" % (time.perf_counter() - start, files))


def stage(source, batch):
    start = time.perf_counter()
    os.makedirs(batch, exist_ok=True)
    moved = 0
    for i, path in enumerate(list(all_files(source))):
        os.rename(path, os.path.join(batch, "%08d" % i))
        moved += 1
    report(start, moved)


def delete(source):
    start = time.perf_counter()
    deleted = 0
    for path in list(all_files(source)):
        os.unlink(path)
        deleted += 1
    report(start, deleted)


def make_duplicates(root, windows_root, files, pairs, same_size_pairs, total, largest=2 * 1024 * 1024):
    """`files` files in 20 folders under `root`, about `total` bytes in all:
    `pairs` pairs of identical files (sizes 8 KB to `largest`), `same_size_pairs`
    pairs that share a size but not their content, and files of sizes no
    other file has. Writes the Windows paths of the paired copies, one a
    line, to `root`/groups.txt, and returns their bytes."""
    rng = random.Random(31)
    dup_sizes = rng.sample(range(8 * 1024, largest), pairs)
    dup_bytes = 2 * sum(dup_sizes)
    singles = files - 2 * pairs - 2 * same_size_pairs
    left = max(total - dup_bytes, singles * 5000)
    top = max(2 * left // (singles + 2 * same_size_pairs), 8 * 1024)
    taken = set(dup_sizes)
    # Every single and same-size pair needs a size of its own: with too
    # few sizes to choose from the drawing below would never end.
    wanted = singles + same_size_pairs
    free = (top - 4096 + 1) - sum(1 for s in taken if 4096 <= s <= top)
    if singles < 0 or wanted > free:
        sys.exit("dups: %d files cannot hold %d identical pairs and %d same-size pairs with sizes of their own "
                 "up to %d bytes" % (files, pairs, same_size_pairs, top))
    sizes = []
    while len(sizes) < wanted:
        size = rng.randint(4096, top)
        if size not in taken:
            taken.add(size)
            sizes.append(size)
    old = time.time() - 60 * 86400
    entries = []  # (size, content seed or None, is duplicate)
    for size in dup_sizes:
        content = os.urandom(size)
        entries += [(size, content, True), (size, content, True)]
    for size in sizes[:same_size_pairs]:
        entries += [(size, None, False), (size, None, False)]
    for size in sizes[same_size_pairs:]:
        entries.append((size, None, False))
    rng.shuffle(entries)
    groups = []
    for n, (size, content, dup) in enumerate(entries):
        folder = "d%02d" % (n % 20)
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        name = "f%05d.bin" % n
        path = os.path.join(root, folder, name)
        with open(path, "wb") as f:
            f.write(content if content is not None else os.urandom(size))
        os.utime(path, (old - n, old - n))
        if dup:
            groups.append(windows_root + "\\" + folder + "\\" + name)
    with open(os.path.join(root, "..", "groups.txt"), "w", newline="\r\n") as f:
        f.write("\n".join(groups) + "\n")
    print("files=%d duplicate_bytes=%d" % (len(entries), dup_bytes))


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "tree":
        make_tree(args[0], int(args[1]), [int(a) for a in args[2:]])
    elif command == "flat":
        make_flat(args[0], int(args[1]))
    elif command == "stage":
        stage(args[0], args[1])
    elif command == "delete":
        delete(args[0])
    elif command == "rules":
        make_rules(args[0], int(args[1]))
    elif command == "dups":
        make_duplicates(args[0], args[1], *[int(a) for a in args[2:]])
    else:
        sys.exit("usage: native.py tree DIR FILES FAN... | flat DIR FILES | stage SRC BATCH | delete SRC | rules FILE ENTRIES | dups DIR WINDIR FILES PAIRS SAMESIZE BYTES [LARGEST]")


if __name__ == "__main__":
    main(sys.argv)
