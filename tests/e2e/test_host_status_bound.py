"""The real TelvaneHost.exe under Wine pinged without end on one connection: its status log
keeps the newest 10,000 lines, its Status dialog shows them under a row that counts the
dropped ones, and its memory stops growing once the log is full.

The memory is the host process's PagefileUsage as GetProcessMemoryInfo reports it (read by
tests/tools/winprobe.cpp). Under Wine that is the resident anonymous memory of the Unix
process (with its swap): every heap block the log keeps is written to, so it is resident, while
address space that Wine only reserves, and the pages of mapped program files, are not counted.
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import telvane as t  # noqa: E402

FRAME = "TelvaneHostFrame"
ID_VIEW_STATUS = 32772
WM_COMMAND = 0x0111
STATUS_LIST = 1001
KIND_EVENT = 2
KEPT = 10000
PINGS_PER_ROUND = 100000
# Pings go out in batches, one batch ahead of the answers read: the answers to two batches
# (16 KB) stay within the socket buffers, so the host never finds its send buffer full.
BATCH = 1000
# A round took 20 to 35 s on a busy 2-core machine.
ROUND_SECONDS = 300
MB = 1024 * 1024


def winprobe(*args, timeout=120):
    result = t.wine(os.path.join(t.BIN, "winprobe.exe"), *[str(a) for a in args], timeout=timeout, check=False)
    return result.returncode, result.stdout.decode("latin-1")


def host_memory():
    code, out = winprobe("memory", FRAME)
    if code != 0:
        raise AssertionError("no memory counters for the host")
    counters = dict(line.split() for line in out.splitlines() if line.strip())
    return {name: int(value) for name, value in counters.items()}


class HostStatusBound(t.RunningHost):
    def setUp(self):
        super().setUp()
        self.phone = False

    def batch(self, pings):
        """The units of one batch, and the answers the host owes for them: each ping is answered
        with Ping and the line's state; a phone toggle at the end changes that state."""
        units, answers = [], []
        for _ in range(pings):
            units.append(t.PING)
            answers += [t.PING, t.LINE_PHONE_IN_USE if self.phone else t.LINE_OFF_LINE]
        units.append(t.PHONE_TOGGLE)
        answers.append(t.LINE_OFF_LINE if self.phone else t.LINE_PHONE_IN_USE)
        self.phone = not self.phone
        return units, answers

    def ping_round(self, peer):
        """PINGS_PER_ROUND pings on the peer's connection, every answer checked, in order."""
        owed = []
        deadline = time.monotonic() + ROUND_SECONDS
        for number in range(PINGS_PER_ROUND // BATCH):
            self.assertLess(time.monotonic(), deadline, "%d pings took over %d s" % (number * BATCH, ROUND_SECONDS))
            units, answers = self.batch(BATCH)
            peer.send(*units)
            if owed:
                expected = owed.pop(0)
                self.assertEqual(peer.receive(len(expected), timeout=120), expected, "batch %d" % (number - 1))
            owed.append(answers)
        expected = owed.pop()
        self.assertEqual(peer.receive(len(expected), timeout=120), expected, "last batch")

    def test_a_peer_that_pings_without_end_leaves_the_newest_lines_and_no_growth(self):
        peer = self.peer()
        started = time.monotonic()
        self.ping_round(peer)
        first = host_memory()
        self.ping_round(peer)
        # A few lines of kind Event among the newest: a dial that fails at once.
        peer.send(t.CONNECT_REQUEST)
        self.assertEqual(t.names(peer.receive(2)), ["ConnectFailed", "LineOffLine"])
        second = host_memory()
        print("host memory after the first and second %d pings: %s, %s (%.0f s)"
              % (PINGS_PER_ROUND, first, second, time.monotonic() - started))
        self.assertLess(second["PagefileUsage"] - first["PagefileUsage"], MB,
                        "the host grew by %d bytes over %d pings"
                        % (second["PagefileUsage"] - first["PagefileUsage"], PINGS_PER_ROUND))

        # Every line logged goes to the debug output, the dropped ones too.
        logged = t.wait_until(
            lambda: (lambda got: got if got and got[-1][1].startswith("Disconnected from connection") else None)(
                self.host.status_log("TelvaneHost")), 60, interval=0.5, what="the dial's last log line")
        self.assertGreater(len(logged), 2 * PINGS_PER_ROUND)

        # The window record is kept from before the command, so the dialog is seen as it comes,
        # however long its 10,001 rows take to fill on a busy machine: only the wait is bounded.
        started = time.monotonic()
        code, _ = t.winctl("record", FRAME, "Status", 180000, WM_COMMAND, ID_VIEW_STATUS, 0, timeout=200)
        self.assertEqual(code, 0, "no Status dialog")
        print("Status dialog shown after %.1f s" % (time.monotonic() - started), flush=True)
        try:
            code, out = winprobe("rows", "Status", STATUS_LIST)
            self.assertEqual(code, 0, "the Status dialog's list could not be read")
            rows = [(int(image), text) for image, _, text in
                    (line.rstrip("\r").partition("\t") for line in out.splitlines())]
        finally:
            t.winctl("press", "Status", 1)
            self.assertEqual(t.winctl("gone", "Status", 10000)[0], 0, "the Status dialog stayed open")
        print("first row: %r" % (rows[:1],))
        self.assertEqual(len(rows), KEPT + 1)
        self.assertEqual(rows[0], (KIND_EVENT, "%d earlier entries were dropped" % (len(logged) - KEPT)))
        self.assertEqual(rows[1:], logged[-KEPT:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
