#!/usr/bin/env python3
"""Checks that the repository stands alone: no tracked test, script or build file refers to a
path outside the clone.

A clone is all a user has: a folder beside it, the developer's home or a fixed
folder of one machine is not there. Two kinds of reference are refused, each named by file and
line:
  - a relative path that climbs above the clone's top, counted from where it starts: the
    file's own folder (a bare "..", $here, CMAKE_CURRENT_SOURCE_DIR, os.path.dirname(__file__))
    or the top of the clone ($top, CMAKE_SOURCE_DIR);
  - an absolute path other than the machine's installed system locations (INSTALLED below).

    check_paths.py [ROOT]        ROOT defaults to the clone this script lies in

Exit code 0 when nothing refers outside; 1 with one line per reference otherwise.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Where the installed packages and the machine itself live; a path under one of them is not part
# of any clone. /var/cache/telvane is the per-machine cache of the 486 runtime that
# scripts/build-runtime.sh builds from installed Debian packages.
INSTALLED = ("/usr", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin", "/dev", "/proc", "/sys",
             "/tmp", "/var/tmp", "/var/cache/telvane", "/var/lib/dpkg")

# Texts for people (they may well name folders of other machines) and data that holds no paths.
SKIPPED_SUFFIXES = (".md", ".png", ".bmp", ".ico", ".cur", ".zip", ".dat", ".txt", ".ini", ".rc", ".def")
# The check's own cases refer outside on purpose.
SKIPPED_FILES = {"tests/standalone/test_check_paths.py"}

# Where a relative path starts: at the top of the clone, or in the folder of the file.
TOP_ANCHORS = r"\$\{?top\}?|\$\{CMAKE_SOURCE_DIR\}|\$\{PROJECT_SOURCE_DIR\}|\bTOP\b"
# A run of ".." steps, written as a path (../..) or as the arguments of a join ("..", "..").
CLIMB = r"(?:\.\.(?:[/\\]|\"\s*,\s*\"|'\s*,\s*')?)+"
CLIMB_RE = re.compile(r"(?P<anchor>(?:%s)(?:[/\\]|\"\s*,\s*\"|'\s*,\s*')|)(?<![\w.])(?P<climb>%s)(?![\w.])"
                      % (TOP_ANCHORS, CLIMB))
# An absolute path: a slash at the start of a word, then at least two names (a single /v or /S is
# a Windows command-line switch). Not a URL (://), not the second half of a relative path (a/b,
# "$dir"/b).
ABSOLUTE_RE = re.compile(r"(?<![\w.$}\]):/\\~@%*-])(?<![\w})][\"'])(/[A-Za-z_][\w.+-]*(?:/[\w.+-]+)+)")


def tracked_files(root):
    """The clone's tracked files (relative, with /), or every file outside build folders when
    the tree is no git checkout."""
    try:
        result = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True)
        return sorted(name for name in result.stdout.decode().split("\0") if name)
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith((".", "build"))]
            names += [os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/") for f in files]
        return sorted(names)


def installed(path):
    return any(path == place or path.startswith(place + "/") for place in INSTALLED)


def problems_in_line(name, depth, line):
    found = []
    for match in CLIMB_RE.finditer(line):
        steps = match.group("climb").count("..")
        start = 0 if match.group("anchor") else depth
        if steps > start:
            found.append("climbs %d folder%s above %s, out of the clone: %s"
                         % (steps, "" if steps == 1 else "s",
                            "the top of the clone" if match.group("anchor") else "this file's folder",
                            match.group(0).strip()))
    for match in ABSOLUTE_RE.finditer(line):
        path = match.group(1)
        if not installed(path):
            found.append("absolute path outside the clone: %s" % path)
    return found


def check(root):
    problems = []
    for name in tracked_files(root):
        if name in SKIPPED_FILES or (name.endswith(SKIPPED_SUFFIXES) and not name.endswith("CMakeLists.txt")):
            continue
        path = os.path.join(root, name)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as error:
            problems.append("%s: cannot be read: %s" % (name, error.strerror))
            continue
        if b"\0" in data:
            continue
        depth = name.count("/")
        for number, line in enumerate(data.decode("utf-8", "replace").splitlines(), 1):
            for problem in problems_in_line(name, depth, line):
                problems.append("%s:%d: %s" % (name, number, problem))
    return problems


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    problems = check(root)
    for line in problems:
        print(line)
    print("%s: %d references outside the clone" % (root, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
