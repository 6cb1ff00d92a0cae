"""What the Python tests share: running Windows programs under the test run's Wine session,
paths and registry of its prefix, the window tools, screenshots and bounded waits."""
import os
import re
import struct
import subprocess
import tempfile
import time

BIN = os.environ.get("TELVANE_BIN", "")
WINE_RUN = os.environ.get("TELVANE_WINE_RUN", "")
SESSION = os.environ.get("TELVANE_SESSION", "")
DRIVE_C = os.path.join(SESSION, "prefix", "drive_c")


def run_wine(args, env=None, timeout=120, cwd=None):
    """Runs a Windows program to its end; returns a CompletedProcess with text output."""
    merged = dict(os.environ)
    merged.update(env or {})
    # Output goes through files, not pipes: a Wine server started by this program would keep
    # a pipe open long after the program itself has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        completed = subprocess.run([WINE_RUN] + [str(a) for a in args], stdout=out, stderr=err,
                                   stdin=subprocess.DEVNULL, timeout=timeout, env=merged, cwd=cwd)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(completed.args, completed.returncode,
                                           out.read().decode("latin-1"), err.read().decode("latin-1"))


def windows_path(path):
    """The Windows form of a path of this machine (drive Z: is its root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unix_path(path, prefix=None):
    """The file of this machine behind a Windows path of the prefix (the session's own when
    None); drives other than C: as the prefix maps them."""
    assert path[1:3] == ":\\", path
    root_of_prefix = prefix or os.path.join(SESSION, "prefix")
    drive = path[0].lower()
    if drive == "c":
        root = os.path.join(root_of_prefix, "drive_c")
    else:
        root = os.path.realpath(os.path.join(root_of_prefix, "dosdevices", drive + ":"))
    return os.path.join(root, *[part for part in path[3:].split("\\") if part])


def prefix_env(prefix):
    """The environment that runs a program in prefix (None: the session's own)."""
    return {"TELVANE_WINEPREFIX": prefix} if prefix else {}


def session_prefix():
    """The session's prefix as its programs name it in WINEPREFIX."""
    with open(os.path.join(SESSION, "env")) as f:
        return [line.split("=", 1)[1].strip().strip("'") for line in f if line.startswith("export WINEPREFIX=")][0]


def wine_processes(prefix=None):
    """(unix process id, command line) of each running program of the prefix (the session's
    own when None)."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix or session_prefix())
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("latin-1")
        except OSError:
            continue
        if wanted in environment:
            found.append((int(pid), command))
    return found


def reg(*args, prefix=None):
    """Runs reg.exe with the arguments in the prefix; True when it succeeded."""
    return run_wine(["reg"] + list(args), env=prefix_env(prefix)).returncode == 0


def winctl(*args, timeout=60):
    """Runs the window-driving tool (tests/tools/winctl.cpp); returns (exit code, stdout)."""
    result = run_wine([os.path.join(BIN, "winctl.exe")] + [str(a) for a in args], timeout=timeout)
    return result.returncode, result.stdout


def wait_until(predicate, timeout, interval=0.1, what="condition"):
    """The first true value of predicate(), asked until timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))


def self_removal_copies(prefix=None):
    """Unix process ids of the running copies of the uninstaller that take an installed one away
    (Uninstall-<n>.exe in the temporary folder), in the prefix (the session's own when None)."""
    return [pid for pid, command in wine_processes(prefix) if re.search(r"uninstall-\d+\.exe", command.lower())]


def wait_removal_ended(app_dir, timeout=60, prefix=None):
    """Waits until app_dir's uninstall.exe is gone and no copy of the uninstaller runs. The copy
    deletes uninstall.exe first and then setup.log, the lock, the folders and its entries of the
    restart list, so the file gone alone is not the end; it does say the copy has started, so
    no copy running after that says it has ended. Only for a removal that takes uninstall.exe
    away: while the file stays, this waits out the timeout."""
    program = unix_path(app_dir + "\\uninstall.exe", prefix)
    wait_until(lambda: not os.path.exists(program) and not self_removal_copies(prefix), timeout,
               what="%s gone and the uninstaller's copy ended" % program)


def restart_list(exported):
    """The (source, target) pairs, an empty target for a deletion, of an exported
    PendingFileRenameOperations value ("hex(7):..."), read from its bytes: a list with empty
    strings in it is no plain text."""
    if not exported:
        return []
    assert exported.startswith("hex(7):"), exported
    names = bytes.fromhex(exported[len("hex(7):"):].replace(",", "")).decode("utf-16-le").split("\0")
    # Each string ends with a zero and the list with one more: the trailing empty strings are
    # no pair.
    return [(names[n], names[n + 1]) for n in range(0, len(names) - 1, 2) if names[n]]


def artifacts_folder(part=""):
    folder = os.path.join(os.path.dirname(BIN), "artifacts", part)
    os.makedirs(folder, exist_ok=True)
    return folder


def screenshot(name, part=""):
    """Saves the whole test display as artifacts/<part>/<name>.png; returns its path."""
    with open(os.path.join(SESSION, "display")) as f:
        display = f.read().strip()
    path = os.path.join(artifacts_folder(part), name + ".png")
    subprocess.run(["import", "-window", "root", path], env=dict(os.environ, DISPLAY=display), timeout=30,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def harmless_random_bytes(count, codes):
    """Random bytes in which no four consecutive bytes, at any offset, spell one of the codes
    (for a code the peer would act on, such as a restart request)."""
    for _ in range(100):
        data = bytearray(os.urandom(count))
        for i in range(len(data) - 3):
            if struct.unpack_from("<i", data, i)[0] in codes:
                data[i] ^= 0x80
        if not any(struct.unpack_from("<i", data, i)[0] in codes for i in range(len(data) - 3)):
            return bytes(data)
    raise AssertionError("no harmless bytes in 100 tries")
