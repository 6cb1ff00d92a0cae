"""The real setup.exe and uninstall.exe on a PC where others already live: another product with its
Uninstall key and files, a library it counts in SharedDLLs, the file type class txtfile and a
user's files. Each case installs unattended, then removes with uninstall.exe /S, and compares the
whole prefix (files of drive C and the registry) before and after: nothing outside the product's
own keys and folders may change, and after the removal nothing at all."""
import os
import random
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "sequence"))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
from setup_harness import BIN, WINE_RUN, Locker, Package, crlf, run_wine, setup_log_sections  # noqa: E402
from test_install_sequence import SHARED_DLLS, export_registry, reg, registry_changes, snapshot  # noqa: E402
from test_setup_faults import read_box, remove_tree, unix_path, winctl  # noqa: E402
from testlib import wait_removal_ended  # noqa: E402

UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
USER_DATA_KEY = "SOFTWARE\\Ostrel\\Stowpack\\UserData"
HKLM = "hkey_local_machine\\"
CLASSES = HKLM + "software\\classes\\"
SHARED_VALUES = HKLM + SHARED_DLLS[5:].lower()
DIALOG = ["Remove Audit Probe", "Remove it?"]

# What lives on the PC before any case runs.
OTHER_PRODUCT = "AuditOther"
OTHER_DIR = "C:\\AuditOther"
OTHER_FILES = {"other.exe": b"MZ another product\r\n", "other.ini": b"[Other]\r\nkept=1\r\n"}
COMMON_DIR = "C:\\AuditCommon"
COMMON_DLL = COMMON_DIR + "\\common.dll"
COMMON_BYTES = b"a library another product counts\r\n" * 20
USER_NOTES = "C:\\AuditUser\\notes.txt"
BARE_CLASS = "AuditBare.Document"
WORLD_FILES = {OTHER_DIR + "\\" + name: data for name, data in OTHER_FILES.items()}
WORLD_FILES[COMMON_DLL] = COMMON_BYTES
WORLD_FILES[USER_NOTES] = b"the user's own notes\r\n"


def write_file(path, data):
    real = unix_path(path)
    os.makedirs(os.path.dirname(real), exist_ok=True)
    with open(real, "wb") as out:
        out.write(data)


def read_file(path):
    with open(unix_path(path), "rb") as source:
        return source.read()


def make_world():
    for path, data in WORLD_FILES.items():
        write_file(path, data)
    other = "HKLM\\" + UNINSTALL_KEY + "\\" + OTHER_PRODUCT
    reg("add", other, "/v", "DisplayName", "/d", "Audit Other Product")
    reg("add", other, "/v", "UninstallString", "/d", OTHER_DIR + "\\remove.exe")
    reg("add", SHARED_DLLS, "/v", COMMON_DLL, "/t", "REG_DWORD", "/d", "1")
    reg("add", "HKCR\\.txt", "/ve", "/d", "txtfile")
    reg("add", "HKCR\\txtfile", "/ve", "/d", "Text Document")
    reg("add", "HKCR\\txtfile\\shell\\open\\command", "/ve", "/d", "notepad.exe %1")
    # A class someone registered without any command.
    reg("add", "HKCR\\" + BARE_CLASS, "/ve", "/d", "Bare document")


def damage(zip_path, entry):
    """Flips bytes in the middle of an entry's stored data: the reader writes most of the entry
    and finds the damage only at its end, by the checksum."""
    with zipfile.ZipFile(zip_path) as archive:
        info = archive.getinfo(entry)
    with open(zip_path, "r+b") as data:
        data.seek(info.header_offset + 26)
        name_length = int.from_bytes(data.read(2), "little")
        extra_length = int.from_bytes(data.read(2), "little")
        middle = info.header_offset + 30 + name_length + extra_length + info.compress_size // 2
        data.seek(middle)
        chunk = data.read(64)
        data.seek(middle)
        data.write(bytes(b ^ 0x5A for b in chunk))


def short_path(path):
    """The 8.3 form of an existing path, as Windows gives it to any program (cmd's %~s)."""
    script = "C:\\audit-short.bat"
    write_file(script, ("@for %%%%I in (\"%s\") do @echo %%%%~sI\r\n" % path).encode("latin-1"))
    try:
        result = run_wine(["cmd", "/c", script])
    finally:
        os.remove(unix_path(script))
    return result.stdout.strip().splitlines()[-1].strip()


def is_short_name(path):
    for part in path[3:].split("\\"):
        stem, _, extension = part.partition(".")
        if not 1 <= len(stem) <= 8 or len(extension) > 3 or "." in extension or " " in part:
            return False
    return path[1:3] == ":\\"


class Case:
    """One product and what it does on the PC. own_dirs and own_keys name what is the product's."""

    def __init__(self, name, product="AuditProbe", company="Velmora Audit", version="1.0",
                 app_dir="C:\\AuditApp", records=None, entries=None, damaged=(), user_files=None, runs=1,
                 own_keys=(), own_files=(), counted=(), replaced=(), check=None, windows=None, locked=None):
        self.name = name
        self.product = product
        self.company = company
        self.version = version
        self.app_dir = app_dir
        self.records = records or {}
        self.entries = entries or {}
        self.damaged = damaged
        self.user_files = user_files or {}
        self.runs = runs
        self.own_keys = list(own_keys)
        # The product's files outside its folders.
        self.own_files = own_files
        self.counted = counted
        # Files of the user's that the product took over (replaced): its removal takes them.
        self.replaced = replaced
        self.check = check
        self.windows = windows
        self.locked = locked


def check_comma_folder(test, case, hklm):
    app = case.app_dir
    test.assertEqual(read_file(app + "\\readme.txt"), case.entries["readme.txt"])
    key = hklm[(HKLM + UNINSTALL_KEY + "\\" + case.product).lower()]
    test.assertEqual(key["uninstallstring"], '"\\"%s\\\\uninstall.exe\\""' % app.replace("\\", "\\\\"))
    test.assertFalse(os.path.exists(unix_path("C:\\AuditComma\\Tools")))


def check_comma_product(test, case, hklm):
    own = hklm[(HKLM + UNINSTALL_KEY + "\\" + case.product).lower()]
    test.assertEqual(own["displayname"], '"%s"' % case.product)
    test.assertIn("REGENTRY", setup_log_sections(case.app_dir))
    test.assertIn("HKLM," + UNINSTALL_KEY + "\\" + case.product, setup_log_sections(case.app_dir)["REGENTRY"])


def check_comma_company(test, case, hklm):
    key = hklm[(HKLM + USER_DATA_KEY + "\\" + case.company + "\\" + case.product + "\\" + case.version).lower()]
    test.assertEqual(key["appdir"], '"%s"' % case.app_dir.replace("\\", "\\\\"))


def check_no_name(test, case, hklm):
    regentry = setup_log_sections(case.app_dir)["REGENTRY"]
    for line in regentry:
        test.assertNotIn("\\\\", line)
        test.assertFalse(line.endswith("\\"), line)
    test.assertNotIn("displayname", hklm.get((HKLM + UNINSTALL_KEY).lower(), {}))
    test.assertNotIn("uninstallstring", hklm.get((HKLM + UNINSTALL_KEY).lower(), {}))


def check_damaged_kept(test, case, hklm):
    test.assertEqual(read_file(case.app_dir + "\\data.bin"), case.user_files[case.app_dir + "\\data.bin"])
    sections = setup_log_sections(case.app_dir)
    test.assertNotIn(case.app_dir + "\\data.bin", sections["APPFILES"])
    test.assertEqual(read_file(case.app_dir + "\\error.log"), crlf("Cannot replace file:" + case.app_dir + "\\data.bin"))
    # Nothing half made lies beside it.
    test.assertEqual(sorted(os.listdir(unix_path(case.app_dir))),
                     ["data.bin", "error.log", "readme.txt", "setup.log", "uninstall.exe"])


def check_whole_replacement(test, case, hklm):
    test.assertEqual(read_file(case.app_dir + "\\data.bin"), case.entries["data.bin"])
    test.assertIn(case.app_dir + "\\data.bin", setup_log_sections(case.app_dir)["APPFILES"])


def check_txtfile(test, case, hklm):
    test.assertEqual(hklm[CLASSES + ".auditlog"]["@"], '"txtfile"')
    regentry = setup_log_sections(case.app_dir)["REGENTRY"]
    # txtfile had no icon: the product's icon key is its own, and only that key and the
    # extension are logged.
    test.assertEqual([line for line in regentry if line.startswith("HKCR,")],
                     ["HKCR,txtfile\\DefaultIcon", "HKCR,.auditlog"])
    test.assertEqual(hklm[CLASSES + "txtfile"]["@"], '"Text Document"')
    test.assertEqual(hklm[CLASSES + "txtfile\\shell\\open\\command"]["@"], '"notepad.exe %1"')


def check_bare_class(test, case, hklm):
    test.assertEqual(hklm[CLASSES + BARE_CLASS.lower()]["@"], '"Bare document"')
    test.assertEqual(hklm[CLASSES + BARE_CLASS.lower() + "\\shell\\open\\command"]["@"], '"audit.exe %1"')
    regentry = [line for line in setup_log_sections(case.app_dir)["REGENTRY"] if line.startswith("HKCR,")]
    bare = "HKCR," + BARE_CLASS
    test.assertEqual(regentry, [bare + "\\shell\\open\\command", bare + "\\shell\\open", bare + "\\shell",
                                "HKCR,.auditbare"])


def check_user_settings_kept(test, case, hklm):
    test.assertEqual(read_file(case.app_dir + "\\settings.ini"), case.user_files[case.app_dir + "\\settings.ini"])
    test.assertNotIn(case.app_dir + "\\settings.ini", setup_log_sections(case.app_dir)["APPFILES"])


def check_uncounted(test, case, hklm):
    sections = setup_log_sections(case.app_dir)
    test.assertEqual(sections["SHAREDFILES"], [COMMON_DLL])
    test.assertEqual(sections.get("UNCOUNTED"), [COMMON_DLL])
    test.assertEqual(hklm[SHARED_VALUES][COMMON_DLL.lower()], "dword:00000001")


def check_reinstall(test, case, hklm):
    sections = setup_log_sections(case.app_dir)
    for name, lines in sections.items():
        if name != "COMMON":
            test.assertEqual(len(lines), len({line.lower() for line in lines}), (name, lines))
    test.assertIn("HKLM,Software\\AuditTwice", sections["REGENTRY"])
    test.assertIn(case.app_dir + "\\readme.txt", sections["APPFILES"])
    test.assertEqual(sections["SHAREDFILES"], [COMMON_DIR + "\\twice.dll"])
    test.assertEqual(hklm[SHARED_VALUES][(COMMON_DIR + "\\twice.dll").lower()], "dword:00000001")


def check_wininit(test, case, hklm):
    text = read_file("C:\\windows\\WinInit.Ini")
    start = text.index(b"[Rename]\r\n") + len(b"[Rename]\r\n")
    target, _, source = text[start:text.index(b"\r\n", start)].decode("latin-1").partition("=")
    test.assertTrue(is_short_name(target), target)
    test.assertTrue(is_short_name(source), source)
    test.assertEqual(target, short_path(case.app_dir + "\\Tools.dll"))
    test.assertEqual(run_wine(["cmd", "/c", "if exist " + source + " echo there"]).stdout.strip(), "there")


def library(name):
    with open(os.path.join(BIN, name), "rb") as source:
        return source.read()


def basic(app_dir="%AppDir%"):
    return {"APPLICATION_FOLDERS": [app_dir],
            "APPLICATION_FILES": ["R,readme.txt,%AppDir%\\readme.txt", "U,uninstall.exe,%AppDir%\\uninstall.exe"]}


def with_records(**extra):
    records = basic()
    for section, lines in extra.items():
        records.setdefault(section, [])
        records[section] = records[section] + lines
    return records


README = {"readme.txt": b"Audit probe\r\n"}
BIG = random.Random(22).randbytes(660000)

CASES = [
    Case("comma_in_installation_folder", app_dir="C:\\AuditComma\\Tools, Misc", entries=README,
         check=check_comma_folder),
    Case("comma_in_product_name_beside_its_namesake", product=OTHER_PRODUCT + ", Pro", entries=README,
         check=check_comma_product),
    Case("comma_in_company_and_version", company="Velmora, Inc", version="1,5", entries=README,
         check=check_comma_company),
    Case("empty_product_and_company_names", product="", company="", entries=README, check=check_no_name),
    Case("damaged_entry_over_a_users_file_with_rule_0", entries=dict(README, **{"data.bin": BIG}),
         damaged=("data.bin",), user_files={"C:\\AuditApp\\data.bin": b"user data\r\n" * 62},
         records=with_records(APPLICATION_FILES=["D,data.bin,%AppDir%\\data.bin,0,0"]), check=check_damaged_kept),
    Case("whole_entry_over_a_users_file_with_rule_0", entries=dict(README, **{"data.bin": BIG[:70000]}),
         user_files={"C:\\AuditApp\\data.bin": b"user data\r\n" * 62}, replaced=("C:\\AuditApp\\data.bin",),
         records=with_records(APPLICATION_FILES=["D,data.bin,%AppDir%\\data.bin,0,0"]),
         check=check_whole_replacement),
    Case("file_type_over_the_txtfile_class", entries=README,
         records=with_records(FILE_TYPES=[".auditlog,txtfile,Audit log,audit.exe %1,audit.exe,0"]),
         own_keys=["software\\classes\\.auditlog", "software\\classes\\txtfile\\defaulticon"], check=check_txtfile),
    Case("file_type_over_a_class_without_a_command", entries=README,
         records=with_records(FILE_TYPES=[".auditbare,%s,Audit,audit.exe %%1" % BARE_CLASS]),
         own_keys=["software\\classes\\.auditbare", "software\\classes\\%s\\shell" % BARE_CLASS.lower()],
         check=check_bare_class),
    Case("users_settings_kept_by_rule_2", entries=dict(README, **{"settings.ini": b"[Audit]\r\nfresh=1\r\n"}),
         user_files={"C:\\AuditApp\\settings.ini": b"[Audit]\r\nmine=1\r\n"},
         records=with_records(APPLICATION_FILES=["S,settings.ini,%AppDir%\\settings.ini,0,2"]),
         check=check_user_settings_kept),
    # The removal must leave the other product's count alone: the uninstaller reads [UNCOUNTED].
    Case("library_another_product_counts_without_flag_4", entries=dict(README, **{"common.dll": COMMON_BYTES}),
         records=with_records(SHARED_FILES=["C,common.dll," + COMMON_DLL + ",0,0"]), check=check_uncounted),
    Case("same_package_twice_into_one_folder", runs=2,
         entries=dict(README, **{"twice.dll": b"counted once per product\r\n"}),
         records=with_records(SHARED_FOLDERS=[COMMON_DIR], SHARED_FILES=["T,twice.dll," + COMMON_DIR + "\\twice.dll,4,0"],
                              REGISTRY_ENTRIES=["key,HKLM,Software\\AuditTwice",
                                                "value,HKLM,Software\\AuditTwice,Run,d,1"]),
         counted=(COMMON_DIR + "\\twice.dll",), own_files=(COMMON_DIR + "\\twice.dll",),
         own_keys=["software\\audittwice"], check=check_reinstall),
    Case("library_in_use_on_windows_98", app_dir="C:\\Program Files\\AuditRestart\\Long Folder Name",
         entries=dict(README, **{"Tools.dll": library("v2000.dll")}), windows="win98", locked="Tools.dll",
         replaced=("C:\\Program Files\\AuditRestart\\Long Folder Name\\Tools.dll",),
         user_files={"C:\\Program Files\\AuditRestart\\Long Folder Name\\Tools.dll": library("v1000.dll")},
         records=with_records(APPLICATION_FILES=["T,Tools.dll,%AppDir%\\Tools.dll,0,1"]), check=check_wininit),
]


def set_setup_version(version):
    key = "HKCU\\Software\\Wine\\AppDefaults\\setup.exe"
    if version is None:
        run_wine(["reg", "delete", key, "/f"])
    else:
        reg("add", key, "/v", "Version", "/d", version)


class Coexistence(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reg("add", SHARED_DLLS)
        make_world()

    def setUp(self):
        self.cleanups = []

    def tearDown(self):
        for cleanup in reversed(self.cleanups):
            cleanup()

    def write_package(self, case):
        package = Package("setup.exe")
        self.cleanups.append(package.cleanup)
        zip_path = os.path.join(package.folder, "setup.zip")
        entries = dict(case.entries)
        entries["uninstall.exe"] = library("uninstall.exe")
        with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
            for name, data in entries.items():
                archive.writestr(name, data)
        for entry in case.damaged:
            damage(zip_path, entry)
        lines = ["[GENERAL_INFO]", "ProductName=" + case.product, "CompanyName=" + case.company,
                 "ProductVersion=" + case.version, "[SETUP_INFO]", "SetupType=1", "EnableUninstaller=Y",
                 "DefaultInstallationPath=" + case.app_dir, "AddRemoveProgramsDescription=" + case.product]
        for section, records in (case.records or basic()).items():
            lines += ["[%s]" % section] + records
        package.write("Setup.ini", crlf(*lines))
        package.write("English.dat", crlf("[UNINSTALL_DIALOG]", *DIALOG) +
                      crlf("[STRINGS]", "1=Setup", "10=Restart", "11=Restart now?"))
        return package

    def own_keys(self, case):
        keys = [k.lower() for k in case.own_keys]
        if case.product:
            keys.append((UNINSTALL_KEY + "\\" + case.product).lower())
        keys.append(USER_DATA_KEY.lower().rsplit("\\", 2)[0])  # SOFTWARE\Ostrel, made for the products
        return [HKLM + key for key in keys]

    def own_folders(self, case):
        folders = [case.app_dir]
        if case.app_dir.startswith("C:\\AuditComma") or case.app_dir.startswith("C:\\Program Files\\AuditRestart"):
            folders.append(case.app_dir.rsplit("\\", 1)[0])
        return [unix_path(folder) for folder in folders]

    def assert_outside_unchanged(self, case, before, after, allowed_files=()):
        files_before, registry_before = before
        files_after, registry_after = after
        own = [os.path.relpath(folder, unix_path("C:\\")).lower()
               for folder in self.own_folders(case) + [unix_path(path) for path in case.own_files]]

        def foreign(path):
            return not any(path == o or path.startswith(o + os.sep) for o in own) and path not in allowed_files

        self.assertEqual(sorted(p for p in files_before ^ files_after if foreign(p)), [], "files outside")
        keys = self.own_keys(case)

        def foreign_key(key):
            return not any(key == k or key.startswith(k + "\\") for k in keys)

        added, gone, changed = registry_changes(registry_before, registry_after)
        self.assertEqual([k for k in added if foreign_key(k)], [], "keys added outside")
        self.assertEqual([k for k in gone if foreign_key(k)], [], "keys gone outside")
        for key, (old, new) in changed.items():
            if not foreign_key(key):
                continue
            if key == SHARED_VALUES:
                counted = {c.lower() for c in case.counted}
                old = {n: v for n, v in old.items() if n not in counted}
                new = {n: v for n, v in new.items() if n not in counted}
            self.assertEqual(new, old, "values of " + key)
        for path, data in WORLD_FILES.items():
            self.assertEqual(read_file(path), data, path)

    def run_setup(self, package):
        process = subprocess.Popen([WINE_RUN, package.program], cwd=package.folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 120
        boxes = []
        try:
            while process.poll() is None and time.monotonic() < deadline:
                # Only the restart question may come up; it is answered No. A failure box is
                # pressed away and reported.
                if winctl("wait", "Restart", 1000)[0] == 0:
                    winctl("press", "Restart", 7)
                failure = read_box("Error")
                if failure is not None:
                    boxes.append(failure)
            self.assertIsNotNone(process.poll(), "setup.exe still runs")
            self.assertEqual(boxes, [], "setup.exe reported a failure")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait(30)
        return process.returncode

    def remove_leftovers(self, case, user_files):
        for folder in self.own_folders(case):
            remove_tree(folder)
        if case.product:
            run_wine(["reg", "delete", "HKLM\\" + UNINSTALL_KEY + "\\" + case.product, "/f"])
        run_wine(["reg", "delete", "HKLM\\Software\\Ostrel", "/f"])
        for key in case.own_keys:
            run_wine(["reg", "delete", "HKLM\\" + key, "/f"])
        for path in case.counted:
            run_wine(["reg", "delete", SHARED_DLLS, "/v", path, "/f"])
        for path in list(user_files) + list(case.own_files):
            remove_tree(unix_path(path))
        make_world()

    def run_case(self, case):
        self.remove_leftovers(case, case.user_files)
        self.cleanups.append(lambda: self.remove_leftovers(case, case.user_files))
        for path, data in case.user_files.items():
            write_file(path, data)
        package = self.write_package(case)
        before = snapshot()

        locker = None
        wininit = unix_path("C:\\windows\\WinInit.Ini")
        if case.windows:
            if os.path.exists(wininit):
                os.remove(wininit)
            self.cleanups.append(lambda: os.path.exists(wininit) and os.remove(wininit))
            self.cleanups.append(lambda: set_setup_version(None))
            set_setup_version(case.windows)
        if case.locked:
            locker = Locker(case.app_dir + "\\" + case.locked, "load", 120)
            self.cleanups.append(locker.release)
        for run in range(case.runs):
            self.assertEqual(self.run_setup(package), 0, "run %d" % (run + 1))
        after = snapshot()
        allowed = {"windows" + os.sep + "wininit.ini"} if case.windows else set()
        self.assert_outside_unchanged(case, before, after, allowed)
        if case.check:
            case.check(self, case, after[1])
        if locker is not None:
            locker.release()
        if case.windows:
            set_setup_version(None)

        result = run_wine([case.app_dir + "\\uninstall.exe", "/S"], timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # uninstall.exe takes itself and its folder away after it has ended, through a copy of itself.
        wait_removal_ended(case.app_dir)
        leaving = [folder for folder in self.own_folders(case)
                   if os.path.relpath(folder, unix_path("C:\\")).lower() not in before[0]]
        self.assertEqual([p for p in leaving if os.path.exists(p)], [], "the removal leaves its own behind")
        removed = snapshot()
        files_before, registry_before = before
        files_after, registry_after = removed
        taken = {os.path.relpath(unix_path(path), unix_path("C:\\")).lower() for path in case.replaced}
        self.assertEqual(sorted((files_before ^ files_after) - allowed - taken), [], "files differ after removal")
        added, gone, changed = registry_changes(registry_before, registry_after)
        self.assertEqual((added, gone), ([], []), "keys differ after removal")
        for key, (old, new) in changed.items():
            if key == SHARED_VALUES:
                # A count that falls to 0 keeps its value.
                new = {n: v for n, v in new.items() if not (n not in old and v == "dword:00000000")}
            self.assertEqual(new, old, "values of " + key + " after removal")
        for path, data in case.user_files.items():
            if path not in case.replaced:
                self.assertEqual(read_file(path), data, path)
        for path, data in WORLD_FILES.items():
            self.assertEqual(read_file(path), data, path)


def make_test(case):
    def test(self):
        self.run_case(case)
    test.__name__ = "test_" + case.name
    return test


for each in CASES:
    setattr(Coexistence, "test_" + each.name, make_test(each))


if __name__ == "__main__":
    unittest.main(verbosity=2)
