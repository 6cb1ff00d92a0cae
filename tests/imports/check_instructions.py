#!/usr/bin/env python3
"""Checks that Windows binaries run on a 486 or a Pentium: no instruction those processors lack.

Windows 95, 98 and NT 4 run on a 486, 2000 on a Pentium; a Pentium Pro (P6) instruction such as
cmov or fcomi stops a program there with an illegal instruction. Refused: the P6 additions
(cmov, fcmov, fcomi/fucomi and their pop forms, the long nop), MMX, SSE and later extensions
(any mm/xmm/ymm register, the cache and fence instructions), and what a 486 lacks of the
Pentium's (cmpxchg8b, rdtsc, rdmsr and the like).

The disassembly comes from objdump; each instruction is charged to the symbol before it.
mingw-w64 puts data into the code section too (exception tables, constructor lists), labelled
with their section's or list's name: what follows those labels is not code and not counted.

    check_instructions.py [--objdump OBJDUMP] FILE...

Exit code 0 when every file passes; 1 with one line per instruction otherwise (binary, address,
function, instruction).
"""
import argparse
import os
import re
import subprocess
import sys

from check_imports import report

REFUSED_NAMES = re.compile(
    r"(cmov\w+|fcmov\w+|fu?comip?|nop[wl]"
    r"|cmpxchg8b|rdtsc|rdtscp|rdpmc|rdmsr|wrmsr|sysenter|sysexit|syscall|sysret"
    r"|emms|femms|ldmxcsr|stmxcsr|[lsm]fence|clflush\w*|prefetch\w*|movnti|maskmovq|fxsave|fxrstor|fisttp\w*"
    r"|popcnt|lzcnt|movbe|crc32\w*|rdrand|rdseed|xgetbv|xsave\w*|xrstor\w*)")
# Not refused: tzcnt (F3 0F BC) is how objdump reads "rep bsf", which gcc writes for
# __builtin_ctz; every processor before it ignores the rep and runs bsf, the same result.
REFUSED_REGISTERS = re.compile(r"%(x|y|z)?mm\d")

# Labels of data that mingw-w64 places in the code section.
DATA_LABELS = re.compile(r"\.gcc_except_table|\.eh_frame|\.ctors|\.dtors|_{1,3}[CD]TOR_LIST__")

LABEL_RE = re.compile(r"^([0-9a-f]+) <(.*)>:$")
INSTRUCTION_RE = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


def refused(instruction):
    words = instruction.split()
    # Prefixes (lock, rep, data16) come before the name.
    while words and words[0] in ("lock", "rep", "repz", "repnz", "repe", "repne", "data16", "addr16"):
        words.pop(0)
    if not words:
        return False
    return bool(REFUSED_NAMES.fullmatch(words[0]) or REFUSED_REGISTERS.search(instruction))


def check_file(path, objdump):
    name = os.path.basename(path)
    try:
        result = subprocess.run([objdump, "-d", "-C", "-w", "--no-show-raw-insn", path],
                                capture_output=True, text=True)
    except OSError as error:
        return ["%s: cannot run %s: %s" % (name, objdump, error.strerror)], 0
    if result.returncode != 0:
        said = (result.stderr.strip().splitlines() or ["exit code %d" % result.returncode])[-1]
        return ["%s: cannot be disassembled: %s" % (name, said)], 0
    problems = []
    label = None
    counted = 0
    for line in result.stdout.splitlines():
        found = LABEL_RE.match(line)
        if found:
            label = found.group(2)
            continue
        found = INSTRUCTION_RE.match(line)
        if not found or label is None or DATA_LABELS.match(label):
            continue
        instruction = found.group(2).split("#")[0].strip()
        counted += 1
        if refused(instruction):
            problems.append("%s: 0x%s in %s: %s, which a 486 or Pentium lacks"
                            % (name, found.group(1), label, " ".join(instruction.split())))
    if counted == 0:
        problems.append("%s: no code found to check" % name)
    return problems, counted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump", help="the cross toolchain's objdump")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    problems = []
    for path in args.files:
        found, counted = check_file(path, args.objdump)
        problems += found
        print("%s: %d instructions" % (os.path.basename(path), counted))
    return report(args.files, problems)


if __name__ == "__main__":
    sys.exit(main())
