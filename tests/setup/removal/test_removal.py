"""The real uninstall.exe removing installations made by the real setup.exe, under Wine: killed
while a library's DllUnregisterServer or the program run before the removal is held, or at its
last box together with the copy that removes it, and run again; the copy killed between its
deletions, what stays then taken by a restart; started twice, a file held open, a key that stays
for another's entries, a start through the short (8.3) path, bracketed dialog lines, and hostile
setup.log files. Each case compares the whole prefix (files of drive C: and the registry) before
and after."""
import os
import signal
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "sequence"))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
from setup_harness import BIN, WINE_RUN, Locker, crlf, run_wine, setup_log_sections  # noqa: E402
from test_install_sequence import (SHARED_DLLS, UNINSTALL, export_registry, reg, registry_changes,  # noqa: E402
                                   snapshot, wait_until, winctl)
from test_setup_faults import Product, remove_tree, reg_delete, run_setup, unix_path  # noqa: E402
from testlib import restart_list, self_removal_copies, wait_removal_ended  # noqa: E402

SHARED = "C:\\Removal Shared"
GATE = "C:\\telvane-gate"
BEFORE = GATE + "\\gateprogram.exe"
PENDING_KEY = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager"
DIALOG = ["Remove Removal Probe", "Remove it?"]
SHARED_KEY = ("HKEY_LOCAL_MACHINE\\" + SHARED_DLLS[5:]).lower()
HEADERS = ["[COMMON]", "[SHAREDFILES]", "[STDFILES]", "[APPFILES]", "[APPFOLDERS]", "[APPDIR]", "[REGENTRY]",
           "[REGDLLS]", "[RUNAPPS]"]


def read_bytes(name):
    with open(os.path.join(BIN, name), "rb") as source:
        return source.read()


def short_path(path):
    result = run_wine(["winepath", "-s", path])
    assert result.returncode == 0, result.stderr
    return result.stdout.strip()


def uninstall(app_dir, *args, cwd=None):
    return run_wine([app_dir + "\\uninstall.exe"] + list(args), timeout=180, cwd=cwd).returncode


def start_uninstall(app_dir, *args):
    return subprocess.Popen([WINE_RUN, app_dir + "\\uninstall.exe"] + list(args), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait(30)


def box_text(caption):
    return winctl("texts", caption)[1]


def drive_c_name(path):
    """A path of drive C: as snapshot() names it."""
    return path[3:].replace("\\", os.sep).lower()


def prefix_files():
    """snapshot() without the test's own gate folder."""
    files, registry = snapshot()
    return {f for f in files if not f.startswith(GATE[3:].lower())}, registry


class RemovalCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A fresh prefix has no SharedDLLs key, and without it nothing is counted.
        reg("add", SHARED_DLLS)

    def setUp(self):
        self.products = []
        self.cleanups = []
        for folder in (SHARED, GATE, "C:\\Removal A", "C:\\Removal B"):
            remove_tree(unix_path(folder))
        os.makedirs(unix_path(GATE))
        with open(unix_path(BEFORE), "wb") as out:
            out.write(read_bytes("gateprogram.exe"))

    def tearDown(self):
        for product in self.products:
            remove_tree(unix_path(product.app_dir))
            reg_delete(UNINSTALL + product.name)
            reg_delete("HKLM\\Software\\" + product.name)
            product.cleanup()
        for cleanup in reversed(self.cleanups):
            cleanup()
        for name in ("common.dll", "sgate.dll"):
            run_wine(["reg", "delete", SHARED_DLLS, "/v", SHARED + "\\" + name, "/f"])
        reg_delete("HKLM\\Software\\Ostrel")
        remove_tree(unix_path(SHARED))
        remove_tree(unix_path(GATE))

    def install(self, name, app_dir, full=True, dialog=None):
        """Product A (full): its own files, a self-registering library, a counted library and a
        counted self-registering library, registry keys, a program run before its removal.
        Product B: only the counted library.
        B is installed first, so the shared folder is B's."""
        gate = read_bytes("gateprobe.dll")
        files = {"uninstall.exe": read_bytes("uninstall.exe"), "app.txt": b"application\r\n",
                 "common.dll": b"common library\r\n"}
        records = {
            "APPLICATION_FOLDERS": ["%AppDir%"],
            "APPLICATION_FILES": ["U,uninstall.exe,%AppDir%\\uninstall.exe", "A,app.txt,%AppDir%\\app.txt"],
            "SHARED_FOLDERS": [SHARED],
            "SHARED_FILES": ["C,common.dll," + SHARED + "\\common.dll,4"],
        }
        if full:
            files.update({"gate.dll": gate, "sgate.dll": gate})
            records["APPLICATION_FILES"].append("G,gate.dll,%AppDir%\\gate.dll,2")
            records["SHARED_FILES"].append("S,sgate.dll," + SHARED + "\\sgate.dll,6")
            records["REGISTRY_ENTRIES"] = ["key,HKLM,Software\\%ProductName%",
                                           "key,HKLM,Software\\%ProductName%\\Settings",
                                           "value,HKLM,Software\\%ProductName%\\Settings,Path,s,%AppDir%"]
        product = Product(name, app_dir, files=files, registry=False)
        self.products.append(product)
        product.records = records
        if full:
            product.runapps = ["RunBeforeUninstall=yes", "BeforeUninstall=" + BEFORE]
        product.dialog = list(dialog or DIALOG)
        product.write()
        boxes, code = run_setup(product.package)
        self.assertEqual((boxes, code), ([], 0))
        return product

    def install_pair(self):
        b = self.install("Removal B", "C:\\Removal B", full=False)
        a = self.install("Removal A", "C:\\Removal A")
        self.assertEqual(self.counts(), {"common.dll": 2, "sgate.dll": 1})
        return a, b

    def counts(self):
        values = export_registry("HKEY_LOCAL_MACHINE\\" + SHARED_DLLS[5:]).get(SHARED_KEY, {})
        found = {}
        for name in ("common.dll", "sgate.dll"):
            value = values.get((SHARED + "\\" + name).lower())
            if value is not None:
                found[name] = int(value.split(":")[1], 16)
        return found

    def calls(self):
        path = os.path.join(unix_path(GATE), "calls.txt")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as source:
            return sorted(source.read().decode("latin-1").split("\r\n")[:-1])

    def assert_each_library_once(self):
        """Every library was registered once and unregistered once, and the program run before
        the removal ran once, whatever was killed."""
        app, shared = "C:\\Removal A\\gate.dll", SHARED + "\\sgate.dll"
        self.assertEqual(self.calls(), sorted(["before " + BEFORE, "register " + app, "register " + shared,
                                               "unregister " + app, "unregister " + shared]))

    def remove(self, product, expected=0):
        self.assertEqual(uninstall(product.app_dir, "/S"), expected)
        if expected == 0:
            self.assert_removal_ended(product)

    def assert_removal_ended(self, product):
        """After a removal that left nothing of the product's files: once the uninstaller's copy
        has ended, the folder is gone and the copy took its own entries off the restart's list."""
        wait_removal_ended(product.app_dir)
        self.assertFalse(os.path.exists(unix_path(product.app_dir)), "the installation folder stays")
        self.assertEqual(scheduled_inside(product.app_dir), [])

    def assert_prefix_as_before(self, before):
        """Nothing is left but the SharedDLLs values, at 0 (they are never deleted)."""
        files_before, registry_before = before
        files_after, registry_after = prefix_files()
        self.assertEqual(sorted(files_after ^ files_before), [])
        added, gone, changed = registry_changes(registry_before, registry_after)
        self.assertEqual((added, gone), ([], []))
        self.assertEqual(list(changed), [SHARED_KEY] if changed else [])
        if changed:
            old, new = changed[SHARED_KEY]
            values = {k: v for k, v in new.items() if old.get(k) != v}
            self.assertLessEqual(set(values), {(SHARED + "\\" + n).lower() for n in ("common.dll", "sgate.dll")})
            self.assertLessEqual(set(values.values()), {"dword:00000000"})

    def answer_yes(self, remover, caption, report, code):
        """Yes to the question; waits for the report box holding that text, presses it away and
        checks the exit code. Returns the report's text."""
        self.assertEqual(winctl("press", caption, 6)[0], 0)
        self.assertTrue(wait_until(lambda: report in box_text(caption), 60), box_text(caption))
        text = box_text(caption)
        self.assertEqual(winctl("press", caption, 1)[0], 0)
        self.assertEqual(remover.wait(60), code)
        return text

    def read_log(self, product):
        sections = setup_log_sections(product.app_dir)
        self.assertEqual(next(iter(sections), None), "COMMON")
        return sections


def pending_deletions():
    """The paths the next restart deletes (PendingFileRenameOperations pairs with no target)."""
    key = "HKEY_LOCAL_MACHINE\\" + PENDING_KEY[5:]
    values = export_registry(key).get(key.lower(), {})
    return [source[4:] if source.startswith("\\??\\") else source
            for source, target in restart_list(values.get("pendingfilerenameoperations", "")) if not target]


def scheduled_inside(folder):
    """What the next restart deletes in the folder, the folder included."""
    folder = folder.lower()
    return [p for p in pending_deletions() if p.lower() == folder or p.lower().startswith(folder + "\\")]


def restart():
    """What Windows does with its list of pending deletions at a restart; Wine does it when the
    prefix boots again."""
    result = run_wine(["wineboot", "-r"], timeout=180)
    assert result.returncode == 0, result.stderr


def wininit_path():
    windows = unix_path("C:\\windows")
    for name in os.listdir(windows):
        if name.lower() == "wininit.ini":
            return os.path.join(windows, name)
    return None


def remove_wininit():
    path = wininit_path()
    if path:
        os.remove(path)


def wininit_deletions_inside(short_folder):
    """The NUL= lines of WinInit.Ini [Rename] naming the folder (in its short form) or a file in it."""
    path = wininit_path()
    if path is None:
        return []
    with open(path, "rb") as source:
        lines = source.read().decode("latin-1").split("\r\n")
    found, inside = [], False
    folder = short_folder.lower()
    for line in lines:
        if line.startswith("["):
            inside = line.lower() == "[rename]"
        elif inside and line.upper().startswith("NUL="):
            target = line[4:].lower()
            if target == folder or target.startswith(folder + "\\"):
                found.append(target)
    return found


def short_name(folder, name):
    """The short (8.3) name of a file in the folder, as the folder lists it."""
    return short_path(folder + "\\" + name).rsplit("\\", 1)[1]


class Interrupted(RemovalCase):
    """Killed at a step that changes shared state (while a library's DllUnregisterServer is
    held), or at the very end (the removal and the copy that removes the uninstaller itself),
    then run again: no count is lowered twice, no library unregistered twice, and the second run
    finishes the job."""

    def kill_in_unregistration(self, a, held):
        """Killed while the library (or the program run before the removal) named held waits."""
        hold = os.path.join(unix_path(GATE), "hold-" + held)
        entered = os.path.join(unix_path(GATE), "entered-" + held)
        open(hold, "wb").close()
        remover = start_uninstall(a.app_dir, "/S")
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(entered) or remover.poll() is not None, 120))
            self.assertIsNone(remover.poll(), "the removal ended before %s was unregistered" % held)
            remover.kill()
            remover.wait(30)
            # Its progress was on disk before it was called: a second run does not call it again.
            log = self.read_log(a)
            self.assertEqual(log["RUNAPPS"], [])
            self.assertNotIn(held, " ".join(log["REGDLLS"]))
        finally:
            stop(remover)
            os.remove(hold)

    def start_to_the_last_box(self, a):
        """A's removal, answered Yes and waiting at its last box: by then everything but the
        uninstaller, its log and folder has gone, and the copy that removes those waits for it
        to end."""
        remover = start_uninstall(a.app_dir)
        try:
            self.assertEqual(winctl("wait", DIALOG[0], 30000)[0], 0)
            self.assertEqual(winctl("press", DIALOG[0], 6)[0], 0)
            self.assertTrue(wait_until(lambda: "removed from this computer" in box_text(DIALOG[0]), 60),
                            box_text(DIALOG[0]))
            self.assertTrue(wait_until(lambda: self_removal_copies(), 60), "no self-removal copy runs")
        except BaseException:
            stop(remover)
            raise
        return remover

    def kill_at_the_end(self, a, _):
        """Killed at the last box together with the copy."""
        remover = self.start_to_the_last_box(a)
        try:
            for pid in self_removal_copies():
                os.kill(pid, signal.SIGKILL)
            remover.kill()
            remover.wait(30)
        finally:
            stop(remover)
        self.assertTrue(os.path.exists(unix_path(a.app_dir + "\\uninstall.exe")))
        self.assertNotIn((UNINSTALL + "Removal A").lower(), export_registry(UNINSTALL + "Removal A"))

    def test_killed_at_each_step(self):
        # (how it is killed, library held, counts when the kill comes)
        cases = [(self.kill_in_unregistration, "gateprogram.exe", {"common.dll": 2, "sgate.dll": 1}),
                 (self.kill_in_unregistration, "sgate.dll", {"common.dll": 2, "sgate.dll": 1}),
                 (self.kill_in_unregistration, "gate.dll", {"common.dll": 1}),
                 (self.kill_at_the_end, None, {})]
        for n, (kill, held, counts_at_kill) in enumerate(cases):
            with self.subTest(kill=kill.__name__, held=held):
                if n > 0:
                    self.tearDown()
                    self.setUp()
                before = prefix_files()
                a, b = self.install_pair()
                kill(a, held)
                self.assertEqual(self.counts(), dict({"common.dll": 1, "sgate.dll": 0}, **counts_at_kill))

                self.remove(a)
                self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
                self.assert_each_library_once()
                self.assertTrue(os.path.exists(unix_path(SHARED + "\\common.dll")))
                self.assertFalse(os.path.exists(unix_path(SHARED + "\\sgate.dll")))
                self.remove(b)
                self.assertEqual(self.counts(), {"common.dll": 0, "sgate.dll": 0})
                self.assert_prefix_as_before(before)

    def kill_copy_holding_the_log(self, a):
        """A's removal to its end, the copy that removes the uninstaller killed once it deleted
        uninstall.exe while another program holds setup.log. Returns what stays in the folder."""
        folder = unix_path(a.app_dir)
        remover = self.start_to_the_last_box(a)
        try:
            # The log the copy deletes after the uninstaller is held from now on, so the copy
            # stops there until it gives up on it.
            locker = Locker(a.app_dir + "\\setup.log")
            try:
                self.assertEqual(winctl("press", DIALOG[0], 1)[0], 0)
                self.assertEqual(remover.wait(60), 0)
                self.assertTrue(wait_until(lambda: not os.path.exists(os.path.join(folder, "uninstall.exe")), 60))
                for pid in self_removal_copies():
                    os.kill(pid, signal.SIGKILL)
            finally:
                locker.release()
        finally:
            stop(remover)
        left = sorted(os.listdir(folder))
        self.assertIn("setup.log", left)
        self.assertNotIn("uninstall.exe", left)
        return left

    def test_copy_killed_between_its_deletions(self):
        """Nothing is left that could run the removal again, so each item that stays is on the
        restart's list of deletions, and the restart takes it."""
        before = prefix_files()
        a, b = self.install_pair()
        left = self.kill_copy_holding_the_log(a)
        self.assertEqual(sorted(p.lower() for p in scheduled_inside(a.app_dir)),
                         sorted([a.app_dir.lower()] + [(a.app_dir + "\\" + name).lower() for name in left]))
        restart()
        folder = unix_path(a.app_dir)
        self.assertFalse(os.path.exists(folder), os.listdir(folder) if os.path.exists(folder) else "")
        self.assertEqual(scheduled_inside(a.app_dir), [])
        self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
        self.assert_each_library_once()
        self.remove(b)
        self.assert_prefix_as_before(before)

    def test_copy_killed_between_its_deletions_on_windows_98(self):
        """Windows 95, 98 and ME keep the restart's deletions in WinInit.Ini [Rename], as
        "NUL=" and the short path; a copy that finishes takes its lines out again."""
        before = prefix_files()
        a, b = self.install_pair()
        short = short_path(a.app_dir)
        # Every program of the prefix started from now on is told it runs on Windows 98.
        reg("add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win98")
        self.cleanups.append(lambda: run_wine(["reg", "delete", "HKCU\\Software\\Wine", "/v", "Version", "/f"]))
        self.cleanups.append(remove_wininit)
        left = self.kill_copy_holding_the_log(a)
        self.assertEqual(scheduled_inside(a.app_dir), [])
        self.assertEqual(sorted(wininit_deletions_inside(short)),
                         sorted([short.lower()] + [(short + "\\" + short_name(a.app_dir, n)).lower() for n in left]))
        remove_tree(unix_path(a.app_dir))
        short = short_path(b.app_dir)
        self.remove(b)
        self.assertEqual(wininit_deletions_inside(short), [])
        remove_wininit()
        self.assertEqual(self.counts(), {"common.dll": 0, "sgate.dll": 0})
        self.assert_prefix_as_before(before)


class StartedTwice(RemovalCase):
    def test_second_start_changes_nothing(self):
        before = prefix_files()
        a, b = self.install_pair()
        first = start_uninstall(a.app_dir)
        try:
            self.assertEqual(winctl("wait", DIALOG[0], 30000)[0], 0)
            waiting = prefix_files()
            # Silent, and through the short form of the same folder: only the exit code says so.
            self.assertEqual(uninstall(short_path(a.app_dir), "/S"), 4)
            self.assertEqual(prefix_files(), waiting)
            # Not silent: a box says why.
            second = start_uninstall(a.app_dir)
            try:
                self.assertEqual(winctl("wait", "Uninstall", 30000)[0], 0)
                self.assertIn("already running", box_text("Uninstall"))
                self.assertEqual(winctl("press", "Uninstall", 1)[0], 0)
                self.assertEqual(second.wait(60), 4)
            finally:
                stop(second)
            self.assertEqual(prefix_files(), waiting)

            self.answer_yes(first, DIALOG[0], "removed from this computer", 0)
        finally:
            stop(first)
        self.assert_removal_ended(a)
        self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
        self.assert_each_library_once()
        self.remove(b)
        self.assert_prefix_as_before(before)


class SomethingStays(RemovalCase):
    def test_file_in_use_then_released(self):
        before = prefix_files()
        a, b = self.install_pair()
        locker = Locker(a.app_dir + "\\app.txt")
        try:
            remover = start_uninstall(a.app_dir)
            try:
                self.assertEqual(winctl("wait", DIALOG[0], 30000)[0], 0)
                report = self.answer_yes(remover, DIALOG[0], "not removed completely", 1)
                self.assertIn(a.app_dir + "\\app.txt", report)
                self.assertIn("start the removal again", report)
            finally:
                stop(remover)
            # What is needed to finish stays: the file, setup.log naming it, uninstall.exe and
            # the Uninstall entry; everything else went, and the counts were lowered once.
            folder = unix_path(a.app_dir)
            self.assertEqual(sorted(os.listdir(folder)), ["app.txt", "app.txt.locked", "setup.log", "uninstall.exe"])
            log = self.read_log(a)
            self.assertEqual(sorted(log["APPFILES"]), sorted(a.app_dir + "\\" + n for n in
                                                             ("app.txt", "setup.log", "uninstall.exe")))
            self.assertEqual(log["APPDIR"], [a.app_dir])
            self.assertEqual(log["REGDLLS"], [])
            self.assertEqual(log["SHAREDFILES"], [])
            # The company's UserData key stays for B's; it may stay listed.
            self.assertEqual([line for line in log["REGENTRY"] if "\\UserData\\Velmora Fault" not in line],
                             ["HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Removal A"])
            self.assertIn((UNINSTALL + "Removal A").lower(), export_registry(UNINSTALL + "Removal A"))
            self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
        finally:
            locker.release()
        self.remove(a)
        self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
        self.assert_each_library_once()
        self.remove(b)
        self.assert_prefix_as_before(before)

    def test_key_that_holds_another_products_entries(self):
        before = prefix_files()
        a, b = self.install_pair()
        # Another program put its own key under one of A's keys.
        reg("add", "HKLM\\Software\\Removal A\\Settings\\Other", "/v", "Mine", "/d", "kept")
        self.remove(a, expected=1)
        kept = export_registry("HKEY_LOCAL_MACHINE\\Software\\Removal A")
        self.assertEqual(sorted(kept), ["hkey_local_machine\\software\\removal a",
                                        "hkey_local_machine\\software\\removal a\\settings",
                                        "hkey_local_machine\\software\\removal a\\settings\\other"])
        self.assertEqual(kept["hkey_local_machine\\software\\removal a\\settings\\other"], {"mine": '"kept"'})
        # Not something of A's that could not go: the removal is over.
        self.assert_removal_ended(a)
        self.assertEqual(self.counts(), {"common.dll": 1, "sgate.dll": 0})
        reg_delete("HKLM\\Software\\Removal A")
        self.remove(b)
        self.assert_prefix_as_before(before)


class PathForms(RemovalCase):
    def test_started_through_the_short_path(self):
        before = prefix_files()
        a, b = self.install_pair()
        short = short_path(a.app_dir)
        self.assertNotEqual(short.lower(), a.app_dir.lower())
        self.assertEqual(uninstall(short, "/S"), 0)
        self.assert_removal_ended(a)
        self.remove(b)
        self.assert_prefix_as_before(before)


class DialogLines(RemovalCase):
    def test_bracketed_dialog_lines(self):
        dialog = ["Remove Removal Probe", "[Caution]", "[APPFILES]", "[REGENTRY]", "Remove it?"]
        before = prefix_files()
        b = self.install("Removal B", "C:\\Removal B", full=False)
        # A language file ends its section at a line that starts with '[', so such dialog lines
        # are put into the installed log by hand: the 13 lines after the product name.
        path = os.path.join(unix_path(b.app_dir), "setup.log")
        with open(path, "rb") as source:
            lines = source.read().split(b"\r\n")
        lines[2:15] = [line.encode("latin-1") for line in dialog + [""] * (13 - len(dialog))]
        with open(path, "wb") as out:
            out.write(b"\r\n".join(lines))
        remover = start_uninstall(b.app_dir)
        try:
            self.assertEqual(winctl("wait", dialog[0], 30000)[0], 0)
            texts = box_text(dialog[0])
            for line in dialog[1:]:
                self.assertIn(line, texts)
            self.answer_yes(remover, dialog[0], "removed from this computer", 0)
        finally:
            stop(remover)
        self.assert_removal_ended(b)
        self.assert_prefix_as_before(before)


class HostileLogs(unittest.TestCase):
    """setup.log files no installer writes, beside a copy of uninstall.exe. Only what a log names
    plainly goes; a log that is not whole is refused as a whole."""

    FOLDER = "C:\\Removal Hostile"
    VICTIM = "C:\\Removal Victim"
    KEY = "HKCU\\Software\\RemovalVictim"

    def setUp(self):
        for folder in (self.FOLDER, self.VICTIM):
            remove_tree(unix_path(folder))
            os.makedirs(unix_path(folder))
        with open(unix_path(self.FOLDER + "\\uninstall.exe"), "wb") as out:
            out.write(read_bytes("uninstall.exe"))
        for path in (self.FOLDER + "\\listed.txt", self.VICTIM + "\\keep.txt"):
            with open(unix_path(path), "wb") as out:
                out.write(b"x")
        reg("add", self.KEY, "/v", "Mine", "/d", "kept")
        reg("add", self.KEY + "\\Class\\shell\\open")
        reg("add", self.KEY + ", Pro\\Sub")
        reg("add", self.KEY + "\\Class\\shell\\open\\command", "/ve", "/d", "probe.exe")

    def tearDown(self):
        for folder in (self.FOLDER, self.VICTIM):
            remove_tree(unix_path(folder))
        for key in (self.KEY, self.KEY + ", Pro"):
            reg_delete(key)

    def log(self, appfiles=(), regentry=(), dialog=None, tail=b""):
        dialog = list(dialog or [""] * 13)
        lines = ["[COMMON]", "Application_Name=Hostile"] + dialog
        lists = {"APPFILES": list(appfiles) + [self.FOLDER + "\\setup.log"], "REGENTRY": list(regentry)}
        for name in HEADERS[1:]:
            lines.append(name)
            lines.extend(lists.get(name[1:-1], []))
        return crlf(*lines) + tail

    def test_hostile_logs(self):
        listed = self.FOLDER + "\\listed.txt"
        victim = self.VICTIM + "\\keep.txt"
        victim_key = "hkey_current_user\\software\\removalvictim"
        whole = self.log([listed])
        # (name, setup.log bytes, exit code, files gone, registry keys gone)
        cases = [
            ("cut short", whole[:whole.index(b"[REGENTRY]")], 2, [], []),
            ("cut in a line", whole[:whole.index(b"listed.txt") + 4], 2, [], []),
            ("sections out of order", whole.replace(b"[STDFILES]", b"[TEMP]").replace(b"[APPDIR]", b"[STDFILES]")
             .replace(b"[TEMP]", b"[APPDIR]"), 2, [], []),
            ("a list twice", self.log([listed], tail=b"[APPFILES]\r\n" + victim.encode() + b"\r\n"), 2, [], []),
            ("NUL bytes", whole.replace(b"listed", b"list\0d"), 2, [], []),
            ("a huge file", whole + b"[EXTRA]\r\n" + (b"C:\\" + b"y" * 1000 + b"\r\n") * 17000, 2, [], []),
            ("twelve dialog lines", self.log([listed], dialog=[""] * 12), 2, [], []),
            ("bracketed dialog lines", self.log([listed], dialog=["[APPFILES]", victim] + ["[REGENTRY]"] * 11), 0,
             [listed], []),
            ("relative paths", self.log(["keep.txt", "..\\Removal Victim\\keep.txt", listed]), 1, [listed], []),
            ("paths outside any drive", self.log(["\\\\.\\" + victim, "\\\\?\\" + victim,
                                                  self.FOLDER + "\\..\\Removal Victim\\keep.txt", "\\keep.txt",
                                                  "C:keep.txt", listed]), 1, [listed], []),
            ("a line of 1 MB", self.log(["C:\\" + "z" * (1 << 20), listed], dialog=["d" * (1 << 20)] * 13), 1,
             [listed], []),
            ("keys cut short or empty", self.log([listed], ["HKCU,Software\\RemovalVictim\\", "HKCU,Software",
                                                            "HKCU,", "HKCU", "HKCU,\\Software\\RemovalVictim"]),
             1, [listed], []),
            ("a key with a comma", self.log([listed], ["HKCU,Software\\RemovalVictim, Pro\\Sub",
                                                       "HKCU,Software\\RemovalVictim, Pro"]), 0, [listed],
             [victim_key + ", pro", victim_key + ", pro\\sub"]),
            ("no parent that the log does not list", self.log([listed], [
                "HKCU,Software\\RemovalVictim\\Class\\shell\\open\\command"]), 0, [listed],
             [victim_key + "\\class\\shell\\open\\command"]),
        ]
        # The uninstaller's current folder holds a keep.txt of its own for relative lines.
        for name, data, code, files_gone, keys_gone in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                with open(unix_path(self.FOLDER + "\\setup.log"), "wb") as out:
                    out.write(data)
                files_before, registry_before = prefix_files()
                self.assertEqual(uninstall(self.FOLDER, "/S", cwd=unix_path(self.VICTIM)), code)
                files_after, registry_after = prefix_files()
                expected = {drive_c_name(p) for p in files_gone}
                self.assertEqual(sorted(files_before - files_after - {drive_c_name(self.FOLDER + "\\setup.log")}),
                                 sorted(expected))
                self.assertEqual(sorted(files_after - files_before), [])
                self.assertEqual(os.path.exists(unix_path(self.FOLDER + "\\setup.log")), code == 2)
                added, gone, changed = registry_changes(registry_before, registry_after)
                self.assertEqual((added, gone, list(changed)), ([], sorted(keys_gone), []))

    def test_box_for_a_huge_log(self):
        with open(unix_path(self.FOLDER + "\\setup.log"), "wb") as out:
            out.write(self.log([self.FOLDER + "\\listed.txt"]) + b"[EXTRA]\r\n" + b"y" * (17 << 20) + b"\r\n")
        remover = start_uninstall(self.FOLDER)
        try:
            self.assertEqual(winctl("wait", "Uninstall", 30000)[0], 0)
            texts = box_text("Uninstall")
            self.assertIn("is too large to be an installation log", texts)
            self.assertIn("Nothing was removed.", texts)
            self.assertEqual(winctl("press", "Uninstall", 1)[0], 0)
            self.assertEqual(remover.wait(60), 2)
        finally:
            stop(remover)
        self.assertTrue(os.path.exists(unix_path(self.FOLDER + "\\listed.txt")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
