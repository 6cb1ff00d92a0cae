#!/usr/bin/env python3
"""The instruction check refuses a program built for a Pentium Pro, naming binary, address,
function and instruction, and counts only code, not the data mingw-w64 puts beside it."""
import functools
import os
import re
import tempfile
import unittest

import test_check_imports

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE_DIR = test_check_imports.PROBE_DIR
run_check = functools.partial(test_check_imports.run_check, check=os.path.join(HERE, "check_instructions.py"))


class InstructionCheckTest(unittest.TestCase):
    def test_pentium_pro_instructions_are_refused_where_they_are(self):
        code, out = run_check(os.path.join(PROBE_DIR, "p6_probe.exe"))
        self.assertEqual(code, 1, out)
        # (function, instruction the compiler picks for it on a Pentium Pro)
        for function, instruction in [("ProbeLarger", "cmov"), ("ProbeBelow", "fcomi")]:
            with self.subTest(function=function):
                self.assertRegex(out, r"p6_probe\.exe: 0x[0-9a-f]+ in %s: %s\w*[ ,]" % (function, instruction))
        # The rest of the program is linked from the 486 runtime: only the probe's own code is named.
        named = set(re.findall(r"p6_probe\.exe: 0x[0-9a-f]+ in (\S+):", out))
        self.assertLessEqual(named, {"ProbeLarger", "ProbeBelow", "WinMain@16"}, out)

    def test_same_code_for_a_486_passes(self):
        code, out = run_check(os.path.join(PROBE_DIR, "i486_probe.exe"))
        self.assertEqual(code, 0, out)
        self.assertRegex(out, r"i486_probe\.exe: [1-9]\d* instructions")

    def test_only_code_is_counted(self):
        # mingw-w64 puts exception tables and constructor lists into the code section; objdump
        # disassembles their bytes too. A stand-in objdump prints such a listing.
        cases = [  # (label, its instruction, refused)
            ("_Compute", "cmovge %edx,%eax", True),
            (".text", "fcomip %st(1),%st", True),
            (".text$_ZN5Probe3runEv", "movq %mm0,(%eax)", True),
            ("_Compute", "tzcnt %eax,%eax", False),
            (".gcc_except_table", "cmovge %edx,%eax", False),
            ("__CTOR_LIST__", "cmovl (%eax),%eax", False),
            (".ctors.65535", "fcmovb %st(1),%st", False),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for label, instruction, refused in cases:
                with self.subTest(label=label, instruction=instruction):
                    fake = os.path.join(scratch, "objdump")
                    with open(fake, "w") as f:
                        f.write("#!/bin/sh\ncat <<'END'\n\nDisassembly of section .text:\n\n"
                                "00400ff0 <_Start>:\n  400ff0:\tret\n\n"
                                "00401000 <%s>:\n  401000:\t%s\n  401004:\tret\nEND\n" % (label, instruction))
                    os.chmod(fake, 0o755)
                    code, out = run_check("probe.exe", options=("--objdump", fake))
                    if refused:
                        self.assertEqual(code, 1, out)
                        self.assertIn("probe.exe: 0x401000 in %s: %s, which a 486 or Pentium lacks"
                                      % (label, instruction), out)
                    else:
                        self.assertEqual(code, 0, out)
                        self.assertIn("probe.exe: %d instructions" % (3 if label == "_Compute" else 1), out)

    def test_file_that_is_no_program(self):
        code, out = run_check(test_check_imports.__file__)
        self.assertEqual(code, 1, out)
        self.assertIn("test_check_imports.py: cannot be disassembled", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
