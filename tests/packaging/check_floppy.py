#!/usr/bin/env python3
"""Checks that a package folder fits on one 1.44 MB floppy disk: its files, each rounded up to
whole 512-byte clusters, take at most the 2,847 clusters the disk has for files.

    check_floppy.py PACKAGE_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging"))
import mkpackage  # noqa: E402


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__.strip())
    folder = argv[1]
    if not os.path.isdir(folder) or not os.listdir(folder):
        print("%s: no package there" % folder)
        return 1
    used = mkpackage.clusters(folder)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        print("%-14s %9d bytes %5d clusters" % (name, os.path.getsize(path), mkpackage.file_clusters(path)))
    verdict = "fits" if used <= mkpackage.FLOPPY_CLUSTERS else "does not fit"
    print("%s: %d clusters of %d bytes; %s on a %s floppy (%d)"
          % (folder, used, mkpackage.CLUSTER, verdict, mkpackage.FLOPPY, mkpackage.FLOPPY_CLUSTERS))
    return 0 if used <= mkpackage.FLOPPY_CLUSTERS else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
