"""An installation by the real setup.exe under Wine that does not run to its end: Exit Setup
confirmed on the Process page at several points, and setup.exe killed at several points, then run
again to the end and removed with uninstall.exe /S. The installation has every kind of record (new
and replaced files of the three lists, counted libraries, one of them another product's, a
self-registering library, keys and values over existing ones, file types, shortcuts, INI entries,
a library in use). Each case compares the whole prefix (files of drive C:, the registry and the
restart operations) before and after."""
import os
import re
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
for part in ("..", os.path.join("..", "sequence"), os.path.join("..", "faults"), os.path.join("..", "coexist"),
             os.path.join("..", "wizard"), os.path.join("..", "removal")):
    sys.path.insert(0, os.path.join(HERE, part))
from setup_harness import Locker, Package, crlf, run_wine, windows_path  # noqa: E402
from testlib import DRIVE_C, reg, restart_list, unix_path, wait_removal_ended, wait_until  # noqa: E402
from test_install_sequence import SHARED_DLLS, export_registry, registry_changes  # noqa: E402
from test_setup_faults import remove_tree, start_setup  # noqa: E402
from test_removal import GATE, stop  # noqa: E402
from test_coexist import COMMON_BYTES, COMMON_DLL, WORLD_FILES, library, make_world, write_file  # noqa: E402
from wizard_driver import Wizard, caption, language_file, script  # noqa: E402
# The wizard tests' module set-up: windows of setup's own making (no window manager here).
from test_setup_wizard import setUpModule, tearDownModule  # noqa: E402,F401

PRODUCT = "RollbackProbe"
COMPANY = "Velmora Rollback"
APP = "C:\\Rollback App"
SHARED = "C:\\Rollback Shared"
MENU = "C:\\Rollback Menu"
NEW_INI = "C:\\rollback-new.ini"
USER_DIR = "C:\\Rollback User"
USER_INI = USER_DIR + "\\user.ini"
SYSTEM = "C:\\windows\\system32"
WININIT = "C:\\windows\\WinInit.Ini"
USER_KEY = "HKEY_CURRENT_USER\\Software\\Rollback User"
PROBE_KEY = "HKLM\\Software\\RollbackProbe"
MARKER_KEY = PROBE_KEY + "\\Marker"
CLASSES = "HKEY_LOCAL_MACHINE\\Software\\Classes\\"
SESSION_MANAGER = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager"
PROCESS = caption("E", "PROCESS_DIALOG")
FINISH = caption("E", "FINISH_DIALOG")
FINISH_BUTTON = 1018
EXIT = caption("E", "EXIT_SETUP_DIALOG")
EXIT_BUTTON = 1001
RESTART = "E restart caption"
NO_BUTTON = 7
DIALOG = "#32770"
# Setup pauses 50 ms after each record: the padding after a point that is waited for from outside
# keeps the installation running while the test answers the Exit Setup question.
REGISTRY_PADDING = 16
INI_PADDING = 24
LAST_INI_KEY = "k%02d" % INI_PADDING
RUN_SECONDS = 120

# What the user and other products have on the PC before setup runs (besides test_coexist's
# world: another product, the library it counts, the txtfile class, the user's notes).
USER_FILES = {
    APP + "\\data.bin": b"the user's data\r\n" * 40,
    APP + "\\Tools.dll": library("v1000.dll"),
    SHARED + "\\old.dll": b"an earlier shared library nobody counts\r\n",
    SYSTEM + "\\rbsysold.dll": b"an earlier system library nobody counts\r\n",
    USER_INI: b"[User]\r\ncolour=red\r\nsize=10\r\n[Other]\r\nkeep=1\r\n",
}
EARLIER_WININIT = b"[Rename]\r\nNUL=C:\\rollback-earlier.tmp\r\n"
# Counted by the product, each with no value before it.
COUNTED = [SHARED + "\\Parts\\new.dll", SHARED + "\\old.dll", SYSTEM + "\\rbsysnew.dll", SYSTEM + "\\rbsysold.dll"]

ENTRIES = dict({"a%02d.txt" % n: b"application file %d\r\n" % n for n in range(1, 11)},
               **{"d%02d.txt" % n: b"document %d\r\n" % n for n in range(1, 4)})
ENTRIES.update({"uninstall.exe": library("uninstall.exe"), "data.bin": b"the product's data\r\n" * 50,
                "Tools.dll": library("v2000.dll"), "gate.dll": library("registergate.dll"),
                "new.dll": b"a new shared library\r\n", "old.dll": b"the product's shared library\r\n",
                "common.dll": COMMON_BYTES, "sysnew.dll": b"a new system library\r\n",
                "sysold.dll": b"the product's system library\r\n"})

RECORDS = {
    "APPLICATION_FOLDERS": ["%AppDir%", "%AppDir%\\Docs"],
    "APPLICATION_FILES": (["U,uninstall.exe,%AppDir%\\uninstall.exe"] +
                          ["A,a%02d.txt,%%AppDir%%\\a%02d.txt" % (n, n) for n in range(1, 11)] +
                          ["D,d%02d.txt,%%AppDir%%\\Docs\\d%02d.txt" % (n, n) for n in range(1, 4)] +
                          ["R,data.bin,%AppDir%\\data.bin,0,0",
                           # In use: replaced on the next restart (NT: a numbered backup; 9x: WinInit.Ini).
                           "T,Tools.dll,%AppDir%\\Tools.dll,0,1",
                           "G,gate.dll,%AppDir%\\gate.dll,2"]),
    "SHARED_FOLDERS": [SHARED + "\\Parts"],
    "SHARED_FILES": ["N,new.dll," + COUNTED[0] + ",4", "O,old.dll," + COUNTED[1] + ",4,0",
                     "C,common.dll," + COMMON_DLL + ",4,0"],
    "SYSTEM_FILES": ["S,sysnew.dll,%WinSysDir%\\rbsysnew.dll,4", "S,sysold.dll," + COUNTED[3] + ",4,0"],
    "REGISTRY_ENTRIES": (["key,HKLM,Software\\RollbackProbe", "key,HKLM,Software\\RollbackProbe\\Settings",
                          "value,HKLM,Software\\RollbackProbe\\Settings,Path,s,%AppDir%",
                          "key,HKCU,Software\\Rollback User\\Sub",
                          "value,HKCU,Software\\Rollback User,Colour,s,blue",
                          "value,HKCU,Software\\Rollback User,Count,d,ff",
                          "value,HKCU,Software\\Rollback User,Added,s,new",
                          "key,HKLM,Software\\RollbackProbe\\Marker"] +
                         ["value,HKLM,Software\\RollbackProbe\\Settings,Pad%02d,s,x" % n
                          for n in range(1, REGISTRY_PADDING + 1)]),
    "FILE_TYPES": [".rbprobe,RollbackProbe.Document,Rollback document,%AppDir%\\a01.txt %1,%AppDir%\\a01.txt,0",
                   ".rbtext,txtfile,Rollback text,notepad.exe %1,%AppDir%\\a02.txt,1"],
    "SHORTCUTS": (["s,%s\\Probe %d,%%AppDir%%\\a%02d.txt" % (MENU, n, n) for n in range(1, 6)] +
                  ["s,%s\\Probe docs,%%AppDir%%\\Docs\\d01.txt,/x,%%AppDir%%\\a01.txt,0,1,%%AppDir%%" % MENU,
                   "i,%s\\Probe site,http://127.0.0.1/" % MENU]),
    "INI_FILES": ([NEW_INI + ",Probe,k00,1", USER_INI + ",User,colour,blue"] +
                  [NEW_INI + ",Probe,k%02d,x" % n for n in range(1, INI_PADDING + 1)]),
}


def drive_c_name(path):
    return os.path.relpath(unix_path(path), DRIVE_C).lower()


# Compared by content (INI files by their lines): setup may write them and must put them back.
WATCHED = {drive_c_name(p) for p in list(WORLD_FILES) + list(USER_FILES) + [WININIT, NEW_INI]}


def ini_lines(data):
    return [line.strip() for line in data.split(b"\n") if line.strip()]


def files_state():
    """{drive C: name: what it is}: folders, files by size and time, watched files by content.
    Wine's own machinery and the gate folder change by themselves, and so does the uninstaller's
    copy of itself in the temporary folder, which goes at the next restart."""
    state = {}
    for root, dirs, names in os.walk(DRIVE_C):
        relative = os.path.relpath(root, DRIVE_C)
        dirs[:] = [d for d in dirs if not (relative == "windows" and d.lower() in ("logs", "installer")) and
                   not (relative == "." and d.lower() == GATE[3:])]
        base = "" if relative == "." else relative + os.sep
        if base:
            state[relative.lower()] = "folder"
        for name in names:
            if re.fullmatch(r"uninstall-\d+\.exe", name.lower()):
                continue
            path = os.path.join(root, name)
            key = (base + name).lower()
            if key in WATCHED:
                with open(path, "rb") as source:
                    data = source.read()
                state[key] = ini_lines(data) if key.endswith(".ini") else data
            else:
                info = os.lstat(path)
                state[key] = (info.st_size, info.st_mtime_ns)
    return state


def restart_operations(exported):
    """The (source, target) pairs of an exported PendingFileRenameOperations value, without the
    deletion of the uninstaller's own copy in the temporary folder (it removes itself so)."""
    return tuple((source, target) for source, target in restart_list(exported)
                 if not (target == "" and re.search(r"\\temp\\uninstall-\d+\.exe$", source.lower())))


def registry_state():
    registry = {}
    for key in ("HKEY_LOCAL_MACHINE\\Software", "HKEY_CURRENT_USER\\Software", SESSION_MANAGER):
        for name, values in export_registry(key).items():
            if "\\software\\wine" not in name:
                registry[name] = values
    values = registry.get(SESSION_MANAGER.lower(), {})
    if "pendingfilerenameoperations" in values:
        operations = restart_operations(values.pop("pendingfilerenameoperations"))
        if operations:
            values["pendingfilerenameoperations"] = operations
    return registry


def prefix_state():
    return files_state(), registry_state()


def differences(before, after):
    """({drive C: name: "added", "gone" or "changed"}, keys added, keys gone,
    {key: {value name: (before, after)}})."""
    files = {}
    for name in set(before[0]) | set(after[0]):
        old, new = before[0].get(name), after[0].get(name)
        if old != new:
            files[name] = "added" if old is None else "gone" if new is None else "changed"
    added, gone, changed = registry_changes(before[1], after[1])
    values = {}
    for key, (old, new) in changed.items():
        values[key] = {n: (old.get(n), new.get(n)) for n in set(old) | set(new) if old.get(n) != new.get(n)}
    return files, added, gone, values


def shared_value_key():
    return ("HKEY_LOCAL_MACHINE\\" + SHARED_DLLS[5:]).lower()


# What an installation that ended normally leaves after its removal, by design: the files it
# replaced go with it, INI entries and values written into keys that existed stay, and a count
# that falls to 0 keeps its value.
REMOVAL_LEAVES = (
    dict({drive_c_name(p): "gone" for p in (APP + "\\data.bin", APP + "\\Tools.dll", COUNTED[1], COUNTED[3])},
         **{drive_c_name(NEW_INI): "added", drive_c_name(USER_INI): "changed"}),
    [], [],
    {USER_KEY.lower(): {"colour": ('"red"', '"blue"'), "count": ("dword:00000001", "dword:000000ff"),
                        "added": (None, '"new"')},
     shared_value_key(): {p.lower(): (None, "dword:00000000") for p in COUNTED}})


def reg_file_lines(windows=None):
    """The registry part of the PC before a case: the product's keys gone, the user's key and
    the classes and counts of others as test_coexist's world has them, no restart operations."""
    quoted = lambda text: '"%s"' % text.replace("\\", "\\\\")
    lines = ["REGEDIT4", ""]
    for key in ("HKEY_LOCAL_MACHINE\\Software\\RollbackProbe", CLASSES + ".rbprobe",
                CLASSES + "RollbackProbe.Document", CLASSES + ".rbtext", CLASSES + "txtfile\\DefaultIcon",
                "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT,
                "HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrel\\Stowpack\\UserData\\" + COMPANY, USER_KEY):
        lines += ["[-%s]" % key, ""]
    lines += ["[%s]" % USER_KEY, '"Colour"="red"', '"Count"=dword:00000001', ""]
    lines += ["[%stxtfile]" % CLASSES, '@="Text Document"', ""]
    lines += ["[%s]" % ("HKEY_LOCAL_MACHINE\\" + SHARED_DLLS[5:])]
    lines += ["%s=-" % quoted(p) for p in COUNTED] + ["%s=dword:00000001" % quoted(COMMON_DLL), ""]
    lines += ["[%s]" % SESSION_MANAGER, '"PendingFileRenameOperations"=-', ""]
    lines += ["[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\setup.exe]",
              '"Version"=%s' % (quoted(windows) if windows else "-"), ""]
    return lines


def import_registry(lines):
    handle, path = tempfile.mkstemp(suffix=".reg", dir=os.environ.get("TELVANE_SESSION"))
    with os.fdopen(handle, "wb") as out:
        out.write(crlf(*lines))
    try:
        assert reg("import", windows_path(path)), "the registry of the case was not imported"
    finally:
        os.remove(path)


def key_exists(key):
    return reg("query", key)


def write_package():
    package = Package("setup.exe")
    with zipfile.ZipFile(os.path.join(package.folder, "setup.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in ENTRIES.items():
            archive.writestr(name, data)
    # The Process and Finish pages only (with no page at all there is no Exit Setup question).
    pages = {name: "N" for name in ("SplashWindow", "SetupWindow", "LanguageDialog", "WelcomeDialog",
                                     "LicenseDialog", "ReadmeDialog", "UserInfoDialog", "TargetDirectoryDialog",
                                     "ProgramGroupDialog", "StartDialog")}
    finish = {"Show_ViewReadme_CheckBox": "no", "Show_RunApplication_CheckBox": "no"}
    sections = dict(RECORDS, LICENSE_DIALOG=None, README_DIALOG=None, FINISH_DIALOG=finish)
    package.write("Setup.ini", script(APP, dialogs=pages, sections=sections,
                                      general={"ProductName": PRODUCT, "CompanyName": COMPANY},
                                      setup_info={"EnableUninstaller": "Y", "SetupLanguages": "English",
                                                  "AddRemoveProgramsDescription": PRODUCT}))
    package.write("English.dat", language_file("E"))
    return package


class Point:
    """Where the installation is stopped: when ready() holds, or inside gate.dll's held
    DllRegisterServer when held."""

    def __init__(self, name, ready=None, held=False, windows=None):
        self.name = name
        self.ready = ready
        self.held = held
        self.windows = windows


def file_exists(path):
    return lambda: os.path.exists(unix_path(path))


HOLD = os.path.join(unix_path(GATE), "hold-register-gate.dll")
ENTERED = os.path.join(unix_path(GATE), "entered-register-gate.dll")


def installation_running():
    """False once the last record has been carried out."""
    path = unix_path(NEW_INI)
    if not os.path.exists(path):
        return True
    with open(path, "rb") as source:
        return LAST_INI_KEY.encode() + b"=" not in source.read()


class RollbackCase(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        reg("add", SHARED_DLLS, "/f")
        make_world()
        cls.package = write_package()

    @classmethod
    def tearDownClass(cls):
        cls.package.cleanup()

    def setUp(self):
        self.cleanups = []

    def tearDown(self):
        self.reset()

    def reset(self, windows=None):
        """Ends what the last case started; then the PC before a case: nothing of the product, the
        user's files and keys as they were."""
        while self.cleanups:
            self.cleanups.pop()()
        for path in (APP, SHARED, MENU, NEW_INI, USER_DIR, GATE, WININIT, SYSTEM + "\\rbsysnew.dll",
                     SYSTEM + "\\rbsysold.dll"):
            remove_tree(unix_path(path))
        for path, data in list(WORLD_FILES.items()) + list(USER_FILES.items()):
            write_file(path, data)
        if windows == "win98":
            write_file(WININIT, EARLIER_WININIT)
        os.makedirs(unix_path(GATE))
        import_registry(reg_file_lines(windows))

    def lock_tools(self):
        locker = Locker(APP + "\\Tools.dll", "load", 120)
        self.cleanups.append(locker.release)
        return locker

    def start_wizard(self):
        wizard = Wizard(self.package)
        self.cleanups.append(wizard.close)
        wizard.wait(PROCESS, RUN_SECONDS)
        return wizard

    def reach(self, point, ended):
        """Waits until the installation is at the point (bounded); ended() tells that setup has
        ended before it."""
        if point.held:
            wait_until(lambda: os.path.exists(ENTERED) or ended(), RUN_SECONDS, 0.02, "the held DllRegisterServer")
        else:
            wait_until(lambda: point.ready() or ended(), RUN_SECONDS, 0.02, point.name)
        self.assertFalse(ended(), "setup ended before the point " + point.name)
        self.assertTrue(installation_running(), "the installation ended before the test acted at " + point.name)

    def wait_end(self, wizard):
        """Waits for setup to end with exit code 0. A restart question is answered No (Yes would
        end every program of the prefix); returns whether there was one."""
        asked = False
        # The end is waited for a second at a time; in between, a restart question stays up
        # until it is answered.
        for _ in range(RUN_SECONDS):
            try:
                code = wizard.exit_code(1)
                break
            except AssertionError:
                if (DIALOG, RESTART) in wizard.windows():
                    wizard.press(RESTART, NO_BUTTON)
                    asked = True
        else:
            raise AssertionError("setup still runs; windows now: %s" % wizard.windows())
        self.assertEqual(code, 0)
        return asked

    def assert_same(self, expected, before, after):
        files, added, gone, values = differences(before, after)
        want_files, want_added, want_gone, want_values = expected
        self.assertEqual(sorted(files.items()), sorted(want_files.items()), "files of drive C:")
        self.assertEqual((added, gone), (want_added, want_gone), "registry keys (added, gone)")
        self.assertEqual(values, want_values, "registry values")


EXIT_POINTS = [
    Point("early in the application files", ready=file_exists(APP + "\\a03.txt")),
    Point("inside a held DllRegisterServer", held=True),
    Point("after the registry records", ready=lambda: key_exists(MARKER_KEY)),
    Point("during the shortcuts and INI entries on Windows 98", ready=file_exists(NEW_INI), windows="win98"),
]


class ExitSetup(RollbackCase):
    """Exit Setup confirmed on the Process page while the installation runs: afterwards the PC is
    as before setup started."""

    def test_exit_setup_at_each_point(self):
        for point in EXIT_POINTS:
            with self.subTest(point.name):
                self.reset(point.windows)
                self.lock_tools()
                if point.held:
                    open(HOLD, "wb").close()
                before = prefix_state()
                wizard = self.start_wizard()
                try:
                    self.reach(point, lambda: False)
                    wizard.press(PROCESS, 2)
                    wizard.wait(EXIT)
                    self.assertTrue(installation_running(), "the installation ended before Exit Setup")
                    wizard.press(EXIT, EXIT_BUTTON)
                finally:
                    if point.held:
                        os.remove(HOLD)
                asked_restart = self.wait_end(wizard)
                after = prefix_state()
                self.assert_same(({}, [], [], {}), before, after)
                self.assertFalse(asked_restart, "a restart was asked for after Exit Setup")


# The first is not interrupted: its setup.log is the one each later run must write.
KILL_POINTS = [
    Point("not interrupted"),
    Point("inside a held DllRegisterServer", held=True),
    Point("in the shared libraries", ready=file_exists(COUNTED[0])),
    Point("after the registry records", ready=lambda: key_exists(MARKER_KEY)),
]


class Killed(RollbackCase):
    """setup.exe killed part way (its Wine process, SIGKILL), with the library in use held; then
    run again to the end without it, then removed: the PC is as after an installation that was
    never interrupted and its removal."""

    def test_killed_at_each_point(self):
        journal = os.path.join(unix_path(APP), "setup.jnl")
        uninterrupted_log = None
        for point in KILL_POINTS:
            with self.subTest(point.name):
                self.reset()
                before = prefix_state()
                if point.ready is not None or point.held:
                    locker = self.lock_tools()
                    if point.held:
                        open(HOLD, "wb").close()
                    process = start_setup(self.package)
                    try:
                        self.reach(point, lambda: process.poll() is not None)
                    finally:
                        # Killed hard: SIGKILL to setup.exe's Wine process.
                        stop(process)
                        if point.held:
                            os.remove(HOLD)
                    locker.release()
                journal_after_kill = os.path.exists(journal)
                wizard = self.start_wizard()
                wizard.wait(FINISH, RUN_SECONDS)
                wizard.press(FINISH, FINISH_BUTTON)
                self.wait_end(wizard)
                with open(os.path.join(unix_path(APP), "setup.log"), "rb") as source:
                    log = source.read()
                uninterrupted_log = uninterrupted_log or log
                self.assertFalse(os.path.exists(journal), "the record stays after a run that ended normally")

                result = run_wine([APP + "\\uninstall.exe", "/S"], timeout=RUN_SECONDS)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                # uninstall.exe takes itself away after it has ended, through a copy of itself.
                wait_removal_ended(APP)
                self.assert_same(REMOVAL_LEAVES, before, prefix_state())
                # The run after the rollback found the PC as the uninterrupted run did.
                self.assertEqual(log.split(b"\r\n"), uninterrupted_log.split(b"\r\n"),
                                 "setup.log of the run after the rollback")
                if point.ready is not None or point.held:
                    self.assertTrue(journal_after_kill, "the killed installation left no record of itself")


if __name__ == "__main__":
    unittest.main(verbosity=2)
