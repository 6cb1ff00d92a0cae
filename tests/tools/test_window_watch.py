"""The drivers' window record: a window that lives a few milliseconds, or none at all between two
messages, is still reported, once, with its class and caption, by setup_runner (which every
setup test that asks for the windows shown goes through)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "setup"))
from setup_harness import BIN, run_wine, windows_path  # noqa: E402

RUNS = 10


def shown_by(milliseconds, caption):
    """Runs flashwindow through setup_runner; returns (shown lines, exit line)."""
    result = run_wine([os.path.join(BIN, "setup_runner.exe"), "60", windows_path(BIN),
                       windows_path(os.path.join(BIN, "flashwindow.exe")), str(milliseconds), caption],
                      timeout=120)
    lines = [line.rstrip("\r") for line in result.stdout.splitlines()]
    return [l for l in lines if l.startswith("shown|")], [l for l in lines if l.startswith("exit|")]


class ShortLivedWindows(unittest.TestCase):
    def test_every_window_is_recorded_however_short_it_lives(self):
        for milliseconds in (0, 20):
            for run in range(RUNS):
                with self.subTest(milliseconds=milliseconds, run=run):
                    caption = "Flash %d %d" % (milliseconds, run)
                    shown, exit_line = shown_by(milliseconds, caption)
                    self.assertEqual(exit_line, ["exit|0"])
                    self.assertEqual(shown, ["shown|TelvaneFlash|" + caption])


if __name__ == "__main__":
    unittest.main(verbosity=2)
