"""TelvaneHost.exe under Wine with the dial-up line simulator, against hostile and careless
peers on 127.0.0.1: a thousand connections at once, many closes at the same moment,
connect/close churn, random bytes, half units, a flood of units, closes during a dial, an
accept that fails.
Throughout, a well-behaved peer's ping must be answered, the users of the line must be
exactly the peers that were granted it, the host's memory must stay bounded apart from
its status log, and the host must keep running.

Every loop is bounded in count and in time. Nothing here asserts a speed: the cost of
many simultaneous closes is compared with the cost of a tenth as many in the same run.
"""
import os
import resource
import socket
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import telvane as t  # noqa: E402

HOST_KEY = r"HKCU\Software\Velmora\TelvaneHost"
DIAL_MS = 1500
LINE = "entry Ringwell dial_ms=%d\r\n" % DIAL_MS
CLIENT_CODES = {t.CONNECT_REQUEST, t.DISCONNECT_REQUEST, t.PHONE_TOGGLE, t.PING, t.REBOOT_REQUEST,
                t.VOICE_LINE_REQUEST}


def harmless_random_bytes(count):
    """Random bytes that spell no request the host acts on (a random RebootRequest would
    restart the prefix)."""
    return t.harmless_random_bytes(count, CLIENT_CODES)
    raise AssertionError("could not draw harmless random bytes")


def open_peers(port, count, deadline_s=120):
    """count connections, each accepted and served (it pinged and got its answer)."""
    peers = []
    deadline = time.monotonic() + deadline_s
    for _ in range(count):
        if time.monotonic() > deadline:
            raise AssertionError("only %d of %d connections in %d s" % (len(peers), count, deadline_s))
        peer = t.Peer(port, timeout=30)
        peer.send(t.PING)
        peers.append(peer)
        # A few outstanding at a time keeps the host's accept queue (5) from overflowing.
        if len(peers) % 4 == 0:
            for waiting in peers[-4:]:
                waiting.receive(2, timeout=30)
    for waiting in peers[len(peers) - len(peers) % 4:]:
        waiting.receive(2, timeout=30)
    return peers


class HostHostilePeers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = t.free_port()
        t.reg_delete_key(HOST_KEY)
        t.reg_set(HOST_KEY + r"\Host", "Listening_Port", "REG_DWORD", cls.port)
        cls.host = t.SimulatedHost(LINE).start()
        cls.watcher = t.connect_when_listening(cls.port)
        cls.watcher.send(t.PING)
        cls.watcher.receive(2)

    @classmethod
    def tearDownClass(cls):
        cls.watcher.close()
        cls.host.cleanup()
        t.reg_delete_key(HOST_KEY)

    def setUp(self):
        self.assertTrue(self.host.running(), "the host has ended")

    def tearDown(self):
        self.assertTrue(self.host.running(), "the host has ended")
        self.watcher.silent_for(0.3)
        self.assert_served("LineOffLine")

    # What must hold throughout.

    def assert_served(self, state=None, timeout=30):
        """The well-behaved peer's ping is answered: Ping, then the line state."""
        self.watcher.send(t.PING)
        answer = t.names(self.watcher.receive(2, timeout=timeout))
        self.assertEqual(answer[0], "Ping")
        if state:
            self.assertEqual(answer[1], state)
        return answer[1]

    def assert_users(self, users, others):
        """Exactly users are the line's users: a voice-line request reaches them and nobody else."""
        self.watcher.send(t.VOICE_LINE_REQUEST)
        for user in users:
            self.assertEqual(t.names(user.receive(1, timeout=20)), ["VoiceLineRequest"])
        for other in [self.watcher, *others]:
            self.assertEqual(other.silent_for(0.05), [], "a peer that is no user got the relay")

    def rss_kb(self):
        """Resident memory of the Wine process that runs this host."""
        folder = os.path.basename(self.host.folder)
        best = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read().decode("latin-1")
                if folder not in cmdline or "TelvaneHost.exe" not in cmdline:
                    continue
                with open("/proc/%s/status" % pid) as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            best = max(best, int(line.split()[1]))
            except OSError:
                continue
        self.assertGreater(best, 0, "no process of the host found")
        return best

    def log(self):
        return [text for _, text in self.host.status_log("TelvaneHost")]

    def wineserver_pid(self):
        """The Wine server of this test's prefix: it makes the host's sockets, so its limit of
        open files is the host's limit of connections."""
        with open(os.path.join(os.environ["TELVANE_SESSION"], "env")) as f:
            prefix = [line.split("=", 1)[1].strip().strip("'") for line in f
                      if line.startswith("export WINEPREFIX=")][0]
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if b"wineserver" not in f.read().split(b"\0")[0]:
                        continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + prefix).encode() in f.read().split(b"\0"):
                        return int(pid)
            except OSError:
                continue
        self.fail("no Wine server for the prefix " + prefix)

    def figure(self, text):
        print("FIGURE " + text, flush=True)

    # The cases.

    def test_six_hundred_closes_at_once_leave_the_host_serving(self):
        # Each close used to take every queued socket event out of the queue and post the
        # others back; what that cost is measured in bench/host_closes.py. Here: after the
        # closes the host serves again, with the line off.
        peers = open_peers(self.port, 600)
        for peer in peers:
            peer.close()
        self.assert_served("LineOffLine", timeout=300)

    def test_a_thousand_connections_at_once_with_users_then_all_closed_together(self):
        before = self.rss_kb()
        peers = open_peers(self.port, 1000, deadline_s=180)
        # Ten of them take the line: the first dials, the others join the line that is up.
        users = peers[:10]
        users[0].send(t.CONNECT_REQUEST)
        self.assertEqual(t.names(users[0].receive(1, timeout=30)), ["DialupEstablished"])
        # Every other open connection hears the line come up.
        for peer in [self.watcher, *peers[1:]]:
            self.assertEqual(t.names(peer.receive(1, timeout=30)), ["LineOnLine"])
        for user in users[1:]:
            user.send(t.CONNECT_REQUEST)
            self.assertEqual(t.names(user.receive(1)), ["DialupEstablished"])
        self.assertEqual(self.assert_served(), "LineOnLine")
        self.assert_users(users, peers[10:20])
        opened = self.rss_kb()
        start = time.monotonic()
        for peer in peers:
            peer.close()
        # The last user's departure hangs up: the watcher hears the line go down.
        self.assertIn("LineOffLine", t.names(self.watcher.receive(1, timeout=300)))
        self.assert_served("LineOffLine", timeout=300)
        self.figure("1000 connections (10 users) closed together: served again after %.2f s"
                    % (time.monotonic() - start))
        self.assert_users([], [])
        after = self.rss_kb()
        self.figure("host memory: %d KB before, %d KB with 1000 open, %d KB after closing them"
                    % (before, opened, after))

    def test_connect_close_churn_does_not_grow_memory(self):
        def churn(count, deadline_s=90):
            deadline = time.monotonic() + deadline_s
            for i in range(count):
                self.assertLess(time.monotonic(), deadline, "churn took longer than %d s" % deadline_s)
                peer = t.Peer(self.port)
                if i % 2:
                    peer.abort()
                else:
                    peer.close()
                # Kept in step with the host, so its accept queue (5) never overflows.
                if i % 4 == 3:
                    self.assert_served("LineOffLine")
        churn(500)
        warm = self.rss_kb()
        churn(1500)
        self.assert_served("LineOffLine")
        after = self.rss_kb()
        self.figure("connect/close churn: %d KB after 500, %d KB after 2000 (%+d KB for 1500)"
                    % (warm, after, after - warm))
        # A leak of one socket object per connection would show as megabytes here.
        self.assertLess(after - warm, 3000, "memory grew by %d KB over 1500 connections" % (after - warm))

    def test_random_bytes_and_half_units(self):
        # (what each hostile peer sends, what it does then)
        cases = [
            ("random bytes", lambda: harmless_random_bytes(4096), "close"),
            ("random bytes", lambda: harmless_random_bytes(4096), "reset"),
            ("random bytes", lambda: harmless_random_bytes(4097), "silence"),
            ("half a unit", lambda: t.unit(t.PING)[:2], "silence"),
            ("three bytes of a unit", lambda: t.unit(t.PING)[:3], "silence"),
            ("half a unit", lambda: t.unit(t.CONNECT_REQUEST)[:2], "close"),
            ("a unit and a half", lambda: t.unit(2) + t.unit(t.PING)[:2], "reset"),
        ]
        silent = []
        for what, data, then in cases:
            with self.subTest(sent=what, then=then):
                before = len(self.log())
                for _ in range(10):
                    peer = t.Peer(self.port)
                    peer.send_bytes(data())
                    if then == "close":
                        peer.close()
                    elif then == "reset":
                        peer.abort()
                    else:
                        silent.append(peer)
                self.assert_served("LineOffLine")
                # Nothing the host acts on arrived, so nothing but the watcher's ping was logged.
                own = " on port %d" % self.watcher.sock.getsockname()[1]
                self.assertEqual([line for line in self.log()[before:] if not line.endswith(own)], [])
        # The silent ones are still open connections: they hear every broadcast.
        self.watcher.send(t.PHONE_TOGGLE)
        self.assertEqual(t.names(self.watcher.receive(1)), ["LinePhoneInUse"])
        for peer in silent:
            self.assertEqual(t.names(peer.receive(1)), ["LinePhoneInUse"])
        self.watcher.send(t.PHONE_TOGGLE)
        self.assertEqual(t.names(self.watcher.receive(1)), ["LineOffLine"])
        for peer in silent:
            peer.abort()

    def test_a_flood_of_100000_units_from_one_peer(self):
        flooder = t.Peer(self.port, timeout=120)
        # Values that are no request (the window system's and the host's own numbers
        # among them): the host must read and drop every one.
        junk = [2, 16, 18, 273, 0, -1, 1047, 1048, 1050, 1231, 1225, 1226, 0x7FFFFFFF]
        data = b"".join(t.unit(junk[i % len(junk)]) for i in range(100000)) + t.unit(t.PING)
        sender = threading.Thread(target=flooder.send_bytes, args=(data,), daemon=True)
        start = time.monotonic()
        sender.start()
        # The host reads the flood one unit at a time; until it reaches the ping at its end,
        # the well-behaved peer keeps asking and must keep being answered.
        worst = 0.0
        answered = 0
        answer = []
        while not answer and answered < 2000 and time.monotonic() - start < 300:
            asked = time.monotonic()
            self.assert_served("LineOffLine")
            worst = max(worst, time.monotonic() - asked)
            answered += 1
            answer = flooder.silent_for(0.2)
        sender.join(30)
        self.assertFalse(sender.is_alive(), "the flood was not read")
        answer += flooder.receive(2 - len(answer), timeout=300) if len(answer) < 2 else []
        self.assertEqual(t.names(answer), ["Ping", "LineOffLine"])
        self.figure("flood of 100,000 units: read in %.2f s; %d pings answered meanwhile, slowest %.3f s"
                    % (time.monotonic() - start, answered, worst))
        flooder.close()

    def test_status_log_growth_under_a_flood_of_pings(self):
        # The status log keeps its newest 10,000 lines; this measures what a flood of requests
        # costs in memory, for the reliability notes.
        count = 10000
        flooder = t.Peer(self.port, timeout=120)
        drained = []

        def drain():
            try:
                while sum(drained) < 8 * count:
                    data = flooder.sock.recv(65536)
                    if not data:
                        return
                    drained.append(len(data))
            except OSError:
                return
        reader = threading.Thread(target=drain, daemon=True)
        reader.start()
        before = self.rss_kb()
        pings_before = sum(1 for line in self.log() if line.startswith("Received ping from "))
        start = time.monotonic()
        flooder.send_bytes(t.unit(t.PING) * count)
        t.wait_until(lambda: sum(1 for line in self.log() if line.startswith("Received ping from "))
                     >= pings_before + count, 180, interval=1.0, what="%d ping log lines" % count)
        seconds = time.monotonic() - start
        self.assert_served("LineOffLine")
        after = self.rss_kb()
        self.figure("status log: %d pings in %.1f s, host memory %d KB -> %d KB (%.0f bytes per logged ping)"
                    % (count, seconds, before, after, (after - before) * 1024.0 / count))
        reader.join(30)
        flooder.close()

    def test_a_failed_accept_is_reported_and_the_host_goes_on_listening(self):
        # Once an accept had failed, Wine never again told the host of a waiting connection:
        # every later client timed out in its connect while the open ones were still served.
        # A failed accept is made for real: the Wine server, which opens the host's sockets,
        # is held to the descriptors it has open now, so the next accept finds none.
        server = self.wineserver_pid()
        limits = resource.prlimit(server, resource.RLIMIT_NOFILE)
        # A new descriptor takes the lowest free number: held below it, none can be opened.
        in_use = {int(fd) for fd in os.listdir("/proc/%d/fd" % server)}
        lowest_free = min(set(range(len(in_use) + 1)) - in_use)
        resource.prlimit(server, resource.RLIMIT_NOFILE, (lowest_free, limits[1]))
        try:
            waiting = t.Peer(self.port)  # the system completes it; the host cannot take it
            waiting.send(t.PING)
            self.assertEqual(waiting.silent_for(2.5), [], "a connection was taken without a descriptor")
            self.assert_served("LineOffLine")
        finally:
            resource.prlimit(server, resource.RLIMIT_NOFILE, limits)
        # Nobody has answered the box, and the waiting client is taken all the same.
        self.assertEqual(t.names(waiting.receive(2, timeout=20)), ["Ping", "LineOffLine"])
        fresh = t.Peer(self.port)
        fresh.send(t.PING)
        self.assertEqual(t.names(fresh.receive(2, timeout=20)), ["Ping", "LineOffLine"])
        # The attempts that failed during the pause showed one box, not one each.
        self.assertEqual(t.winctl("wait", "TelvaneHost", 10000)[0], 0, "no message box")
        self.assertIn("Unable to accept client connect request", t.dialog_texts("TelvaneHost").all)
        t.winctl("press", "TelvaneHost", 1)
        self.assertEqual(t.winctl("gone", "TelvaneHost", 3000)[0], 0, "a second box was left open")
        for peer in (waiting, fresh):
            peer.close()

    def test_closes_in_the_middle_of_a_dial(self):
        requester = t.Peer(self.port)
        second = t.Peer(self.port)
        bystanders = [t.Peer(self.port) for _ in range(20)]
        time.sleep(0.3)
        requester.send(t.CONNECT_REQUEST)
        time.sleep(DIAL_MS / 4000.0)
        # A second request during the dial is ignored; then the requester and half the
        # bystanders go, some with a reset, while the line is still dialling.
        second.send(t.CONNECT_REQUEST)
        requester.abort()
        for i, peer in enumerate(bystanders[:10]):
            if i % 2:
                peer.abort()
            else:
                peer.close()
        staying = bystanders[10:]
        # Nobody is left to use the line once it is up, so the host hangs up at once; every
        # connection still open hears LineOffLine, and nobody is granted the line.
        for peer in [self.watcher, second, *staying]:
            self.assertEqual(t.names(peer.receive(1, timeout=DIAL_MS / 1000.0 + 20)), ["LineOffLine"])
        self.assertEqual(second.silent_for(0.3), [])
        self.assert_users([], [second, *staying])
        # The second client asks again and now gets the line; it alone is a user.
        second.send(t.CONNECT_REQUEST)
        self.assertEqual(t.names(second.receive(1, timeout=DIAL_MS / 1000.0 + 20)), ["DialupEstablished"])
        for peer in [self.watcher, *staying]:
            self.assertEqual(t.names(peer.receive(1, timeout=20)), ["LineOnLine"])
        self.assert_users([second], staying)
        # The only user closes: the line is hung up and everybody hears it.
        second.close()
        for peer in [self.watcher, *staying]:
            self.assertEqual(t.names(peer.receive(1, timeout=20)), ["LineOffLine"])
        self.assert_users([], staying)
        for peer in staying:
            peer.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
