"""TelvaneHost when memory runs out inside a message handler: the failure is carried out of
the window procedure and ends the program with its own box and a defined exit code, not with
"terminate called" (an exception cannot unwind through the system's frames on this toolchain).
allocfail.dll, loaded into the running host by loadinto (tests/tools), makes every allocation
of the host's own code fail from then on; each case then sets off one handler that allocates."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import telvane as t  # noqa: E402

HOST_KEY = r"HKCU\Software\Velmora\TelvaneHost"
FRAME = "TelvaneHostFrame"
ID_HANG_UP, ID_APP_ABOUT = 151, 32771
ALLOCFAIL = os.path.join(t.BIN, "allocfail.dll")
# WinMain's -1, as the exit status of the Wine process.
FAILURE_EXIT_STATUS = 255


def connect(case):
    case.peers.append(t.Peer(case.port))


def command(number):
    def send(case):
        case.assertEqual(t.winctl("command", FRAME, number)[0], 0)
    return send


# (handler that fails, the boundary that catches it, how the test sets it off)
CASES = [
    ("a new connection's object", "the socket window's procedure", connect),
    ("the Hang Up command's log line", "the main window's procedure", command(ID_HANG_UP)),
    ("the About box's texts", "the dialog procedure", command(ID_APP_ABOUT)),
]


class AllocationFailure(unittest.TestCase):
    def setUp(self):
        self.port = t.free_port()
        t.reg_delete_key(HOST_KEY)
        t.reg_set(HOST_KEY + r"\Host", "Listening_Port", "REG_DWORD", self.port)
        self.addCleanup(t.reg_delete_key, HOST_KEY)
        self.peers = []
        self.addCleanup(lambda: [peer.close() for peer in self.peers])

    def start_host(self):
        host = t.Program("TelvaneHost.exe", extra_files=[os.path.join(t.BIN, "Tools.dll")],
                         debug_channels="-all,+debugstr").start()
        self.addCleanup(host.cleanup)
        # Once it answers, its main window exists and its start-up is over.
        self.peers.append(t.connect_when_listening(self.port))
        return host

    def test_a_failed_allocation_in_a_handler_ends_with_the_programs_box(self):
        for handler, boundary, set_off in CASES:
            with self.subTest(handler=handler, boundary=boundary):
                host = self.start_host()
                loaded = t.wine(os.path.join(t.BIN, "loadinto.exe"), FRAME, t.unix_to_wine_path(ALLOCFAIL),
                                check=False)
                self.assertEqual(loaded.returncode, 0, "allocfail.dll was not loaded: %s" % loaded.stdout)
                set_off(self)
                found = t.winctl("wait", "TelvaneHost", 20000)[0] == 0
                if not found:
                    host.stop()
                self.assertTrue(found, "no box; the host's end: %s" % self.end_of(host))
                self.assertIn("Out of memory.", t.dialog_texts("TelvaneHost").all)
                t.screenshot("host-out-of-memory")
                t.winctl("press", "TelvaneHost", 1)
                try:
                    host.process.wait(30)
                except subprocess.TimeoutExpired:
                    self.fail("the host did not end after its box")
                host.stop()
                self.assertNotIn("terminate called", self.end_of(host))
                self.assertEqual(host.process.returncode, FAILURE_EXIT_STATUS, self.end_of(host))

    @staticmethod
    def end_of(host):
        """The exit status and the last lines the program wrote to its standard error."""
        with open(host.stderr_path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
        return "status %s, %s" % (host.process.returncode, "\n".join(lines[-10:]))


if __name__ == "__main__":
    unittest.main()
