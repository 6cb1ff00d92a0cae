#!/usr/bin/env python3
"""Extraction: PackageArchive under Wine unpacking a package of about 200 MB of mixed files
(many small, a few large, stored and deflated), entry by entry as the file installation
does, against Info-ZIP unzip (native) on the same archive; MB/s of extracted data. With
--before, the ExtractBench.exe of an older build runs too, in the same rounds."""
import os
import shutil
import subprocess
import time
import zipfile

import benchlib as b
import make_package


def extra(parser):
    parser.add_argument("--megabytes", type=int, default=200)


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def check(folder, infos):
    for info in infos:
        path = os.path.join(folder, info.filename)
        if os.path.getsize(path) != info.file_size:
            raise RuntimeError("%s has %d bytes, not %d" % (path, os.path.getsize(path), info.file_size))


def main():
    args = b.arguments(__doc__, extra)
    with b.Session(args.build) as session:
        t = b.telvane()
        data = os.path.join(session.build, "bench-data")
        os.makedirs(data, exist_ok=True)
        package = os.path.join(data, "package-%d.zip" % args.megabytes)
        if not os.path.exists(package):
            make_package.make(package + ".part", args.megabytes)
            os.rename(package + ".part", package)
        with zipfile.ZipFile(package) as z:
            infos = z.infolist()
        total = sum(i.file_size for i in infos)
        names = os.path.join(data, "names.txt")
        with open(names, "w", newline="\n") as f:
            f.write("".join(i.filename + "\n" for i in infos))
        print("package: %d entries (%d stored, %d deflated), %.1f MB extracted, %.1f MB archive" % (
            len(infos), sum(1 for i in infos if i.compress_type == zipfile.ZIP_STORED),
            sum(1 for i in infos if i.compress_type == zipfile.ZIP_DEFLATED), total / 1e6,
            os.path.getsize(package) / 1e6), flush=True)

        out_unzip = os.path.join(data, "out-unzip")
        out_archive = os.path.join(data, "out-archive")
        times = {"unzip": [], "PackageArchive": [], "ExtractBench run": []}
        exe = os.path.join(session.bin, "ExtractBench.exe")
        before_exe = os.path.join(args.before, "ExtractBench.exe") if args.before else None
        if before_exe:
            times["PackageArchive before"] = []

        def extract(program):
            fresh(out_archive)
            result = t.wine(program, t.unix_to_wine_path(package), t.unix_to_wine_path(names),
                            t.unix_to_wine_path(out_archive), timeout=900)
            check(out_archive, infos)
            shutil.rmtree(out_archive, ignore_errors=True)
            words = result.stdout.decode().split()
            return float(words[-2]), float(words[2])

        for run in range(args.repeat):
            if before_exe:
                seconds, _ = extract(before_exe)
                times["PackageArchive before"].append(seconds)
                print("run %d: PackageArchive before %.2f s" % (run + 1, seconds), flush=True)
            fresh(out_unzip)
            start = time.perf_counter()
            subprocess.run(["unzip", "-q", "-o", package, "-d", out_unzip], check=True, timeout=600)
            times["unzip"].append(time.perf_counter() - start)
            check(out_unzip, infos)
            shutil.rmtree(out_unzip, ignore_errors=True)

            start = time.perf_counter()
            seconds, locating = extract(exe)
            times["ExtractBench run"].append(time.perf_counter() - start)
            times["PackageArchive"].append(seconds)
            times.setdefault("locating alone", []).append(locating)
            print("run %d: unzip %.2f s, PackageArchive %.2f s (the whole program run under Wine, with a second pass that only finds the entries: %.2f s; finding the "
                  "entries by name alone takes %.2f s)" % (
                      run + 1, times["unzip"][-1], times["PackageArchive"][-1], times["ExtractBench run"][-1],
                      times["locating alone"][-1]), flush=True)
        locating = times.pop("locating alone")
        print("finding the entries by name (locate per entry), alone: median %.2f s" % b.median(locating))
        rate = {k: total / 1e6 / b.median(v) for k, v in times.items()}
        for k, v in rate.items():
            print("%-20s %.1f MB/s (median %.2f s)" % (k, v, b.median(times[k])))
        if before_exe:
            print("ratio before: %.2fx" % (rate["PackageArchive before"] / rate["unzip"]))
        print("ratio PackageArchive/unzip throughput: %.2fx" % (rate["PackageArchive"] / rate["unzip"]))


if __name__ == "__main__":
    main()
