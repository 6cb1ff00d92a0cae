#!/usr/bin/env python3
"""The path check names file and line of every reference outside a clone, and passes what stays
inside it or names an installed system location. Each case is a one-file clone (git init)."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_paths.py")

# (tracked file, its second line, what the check says about that line or None)
CASES = [
    ("tests/imports/lists.py", 'LISTS = os.path.join(HERE, "..", "..", "..", "beside", "winapi")',
     "tests/imports/lists.py:2: climbs 3 folders above this file's folder"),
    ("scripts/notes.sh", "grep -c Part /work/beside/notes.md",
     "scripts/notes.sh:2: absolute path outside the clone: /work/beside/notes.md"),
    ("CMakeLists.txt", "include(${CMAKE_SOURCE_DIR}/../beside/toolchain.cmake)",
     "CMakeLists.txt:2: climbs 1 folder above the top of the clone"),
    ("scripts/top.sh", 'lists=$top/../beside/winapi', "scripts/top.sh:2: climbs 1 folder above the top"),
    ("cmake/home.cmake", 'set(CMAKE_C_COMPILER "/home/dev/cross/bin/gcc")',
     "cmake/home.cmake:2: absolute path outside the clone: /home/dev/cross/bin/gcc"),
    ("tests/a/b/test_up.py", 'TOOLS = os.path.join(HERE, "..", "..", "tools")', None),
    ("scripts/up.sh", 'top=$(cd "$(dirname "$0")/.." && pwd)', None),
    ("scripts/system.sh", 'exec /usr/bin/python3 "$top/tests/x.py" >/dev/null', None),
    ("scripts/cache.sh", "ls /var/cache/telvane/i486-runtime-x /tmp/work", None),
    ("tests/reg.py", 'run(["reg", "add", "HKCU\\\\Software\\\\X", "/v", "A", "/f"])', None),
    ("scripts/apt.sh", "URIs: http://deb.debian.org/debian", None),
    ("scripts/glob.sh", 'for f in "$dir"/fuzz/fuzz_*; do :; done', None),
    ("docs/NOTES.md", "The lists came from ../../beside/winapi on /work.", None),
]


def check_clone(name, line):
    with tempfile.TemporaryDirectory() as clone:
        path = os.path.join(clone, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("# first line\n%s\n" % line)
        subprocess.run(["git", "init", "-q", clone], check=True)
        subprocess.run(["git", "-C", clone, "add", "."], check=True)
        result = subprocess.run([sys.executable, CHECK, clone], capture_output=True, text=True)
        return result.returncode, result.stdout


class PathCheckTest(unittest.TestCase):
    def test_cases(self):
        for name, line, said in CASES:
            with self.subTest(file=name, line=line):
                code, out = check_clone(name, line)
                if said is None:
                    self.assertEqual(code, 0, out)
                    self.assertIn("0 references outside the clone", out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(said, out)

    def test_untracked_file_is_not_checked(self):
        with tempfile.TemporaryDirectory() as clone:
            subprocess.run(["git", "init", "-q", clone], check=True)
            with open(os.path.join(clone, "local.sh"), "w") as f:
                f.write("cat /work/beside/notes.md\n")
            result = subprocess.run([sys.executable, CHECK, clone], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
