"""Shared pieces of the setup tests: scratch packages, Wine paths and the box-reading runner."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from testlib import BIN, WINE_RUN, run_wine, unix_path, wait_until, windows_path  # noqa: E402,F401


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def make_zip(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("readme.txt", "Telvane\r\n")


class Package:
    """A folder with a copy of a program and the files a test puts beside it."""

    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="setup-test-", dir=os.environ.get("TELVANE_SESSION"))
        self.program = os.path.join(self.folder, program)
        shutil.copy(os.path.join(BIN, program), self.program)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as out:
            out.write(data)

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def run_setup(package, args=(), cwd=None, seconds=60):
    """Runs setup.exe through setup_runner; returns (boxes, windows, exit code). windows are the
    captions of every setup window the program showed, from the driver's window record."""
    result = run_wine([os.path.join(BIN, "setup_runner.exe"), str(seconds),
                       windows_path(cwd or package.folder), windows_path(package.program)] + list(args),
                      timeout=seconds + 60)
    boxes, windows, code = [], [], None
    for line in result.stdout.splitlines():
        line = line.rstrip("\r")
        parts = line.split("|")
        if parts[0] == "box":
            boxes.append((parts[1], "|".join(parts[2:])))
        elif parts[0] == "shown" and parts[1] == "OrvikSetup":
            windows.append("|".join(parts[2:]))
        elif parts[0] == "exit":
            code = int(parts[1])
        elif parts[0] in ("timeout", "start-failed"):
            raise AssertionError("setup_runner: " + line)
    return boxes, windows, code


class Locker:
    """file_locker holding a file, open without sharing ("open") or loaded as a library ("load"),
    until released or for the seconds at the most."""

    def __init__(self, path, how="open", seconds=300):
        self.marker = unix_path(path) + ".locked"
        self.process = subprocess.Popen([WINE_RUN, os.path.join(BIN, "file_locker.exe"), how, path, str(seconds)],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: os.path.exists(self.marker) or self.process.poll() is not None, 60,
                       what="file_locker to hold " + path)
        finally:
            if not os.path.exists(self.marker):
                if self.process.poll() is None:
                    self.process.kill()
                self.process.wait(30)
        if not os.path.exists(self.marker):
            raise AssertionError("file_locker did not hold " + path)

    def release(self):
        if os.path.exists(self.marker):
            os.remove(self.marker)
        self.process.wait(timeout=60)


def setup_log_sections(app_dir):
    """The installation's setup.log as {section name: its lines}, [COMMON] first. After the
    product's name come 13 lines of the removal's dialog, which may look like section headers:
    a header is one only on the first line or after those."""
    with open(os.path.join(unix_path(app_dir), "setup.log"), "rb") as source:
        lines = source.read().decode("latin-1").split("\r\n")[:-1]
    sections, current = {}, None
    for n, line in enumerate(lines):
        if line.startswith("[") and line.endswith("]") and (n == 0 or n > 14):
            current = line[1:-1]
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections
