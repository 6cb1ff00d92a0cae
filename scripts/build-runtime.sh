#!/usr/bin/env bash
# Builds, once per machine, the runtime the shipped programs link: code for a 486 from Debian's
# own sources of the installed i686-w64-mingw32 cross compiler. Prints the runtime's folder.
#   scripts/build-runtime.sh            build if missing, then print the folder
#   scripts/build-runtime.sh --where    only print the folder it would use
# The folder lies in a per-machine cache outside the clone, named after the versions it was built
# from; TELVANE_RUNTIME_CACHE chooses another cache.
#
# Debian's cross compiler makes code for a Pentium Pro (cmov, fcomi) and so is its precompiled
# runtime; a Pentium, a K6 or a 486 stops at the first such instruction. The compiler binary is
# fine: only the target libraries are rebuilt, with it, for -march=i486:
#   mingw-w64's CRT (crt2.o, libmingw32, libmingwex, libmsvcrt, ...) from the mingw-w64 source
#   package of the installed headers; libgcc, libgcc_eh, libstdc++ and libsupc++ (win32 threads,
#   DWARF-2 unwinding) from gcc-12-source of the version the compiler was built from; libz.a from
#   Debian's zlib source of the installed libz-mingw-w64-dev's release (its zlib.h compared).
set -euo pipefail

T=i686-w64-mingw32
# Raised whenever this script builds something different from the same sources.
RECIPE=2
ARCH_FLAGS="-march=i486 -mtune=generic"

fail() {
  echo "build-runtime.sh: $*" >&2
  exit 1
}

installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "the package $1 is not installed (scripts/install-deps.sh installs it)"
}

# The versions the runtime must match.
compiler_version=$(installed_version gcc-mingw-w64-i686-win32)
gcc_source=$(dpkg-query -W -f='${Built-Using}' gcc-mingw-w64-i686-win32 | grep -o 'gcc-[0-9]* (= [^)]*)' | head -1)
[ -n "$gcc_source" ] || fail "gcc-mingw-w64-i686-win32 $compiler_version does not name the gcc source it was built from"
gcc_major=$(sed 's/^gcc-\([0-9]*\) .*/\1/' <<<"$gcc_source")
gcc_version=$(sed 's/.*(= \(.*\))/\1/' <<<"$gcc_source")
gcc_upstream=${gcc_version%%-*}
case $compiler_version in
"$gcc_version"+*) ;;
*) fail "gcc-mingw-w64-i686-win32 $compiler_version is not built from the gcc-$gcc_major source $gcc_version it names" ;;
esac
mingw_version=$(installed_version mingw-w64-i686-dev)
zlib_version=$(installed_version libz-mingw-w64-dev)
zlib_upstream=${zlib_version%%+*}

name="i486-runtime-gcc$gcc_version-mingw$mingw_version-zlib$zlib_upstream-r$RECIPE"
if [ -n "${TELVANE_RUNTIME_CACHE:-}" ]; then
  cache=$TELVANE_RUNTIME_CACHE
elif [ "$(id -u)" = 0 ]; then
  cache=/var/cache/telvane
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/telvane
fi
runtime=$cache/$name
stamp_text="gcc-$gcc_major $gcc_version (compiler $compiler_version), mingw-w64 $mingw_version, libz-mingw-w64 $zlib_version, recipe $RECIPE"

if [ "${1:-}" = --where ]; then
  echo "$runtime"
  exit 0
fi
complete() { [ -f "$runtime/stamp" ] && [ "$(cat "$runtime/stamp")" = "$stamp_text" ]; }
if complete; then
  echo "$runtime"
  exit 0
fi

mkdir -p "$cache"
# One build at a time on a machine; whoever waited finds the finished runtime.
exec 9>"$cache/.lock"
flock 9
if complete; then
  echo "$runtime"
  exit 0
fi

# Built in a folder of its own and renamed at the end: an interrupted build leaves no runtime
# that looks complete, only a work folder the next build removes.
rm -rf "$cache"/.work-* "$cache"/.new-*
work=$(mktemp -d "$cache/.work-XXXXXX")
prefix=$(mktemp -d "$cache/.new-XXXXXX")
trap 'rm -rf "$work" "$prefix"' EXIT
trap 'exit 1' INT TERM HUP
logs=$work/logs
mkdir -p "$logs" "$work/src"
log() { echo "[$(date +%H:%M:%S)] build-runtime: $*" >&2; }
# run LOGNAME COMMAND...: the command's output goes to its log, shown in part when it fails.
run() {
  local name=$1
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    tail -30 "$logs/$name.log" >&2
    fail "step '$name' failed (the end of its log above; the work folder is removed)"
  fi
}

log "building the 486 runtime into $runtime (about 5 minutes on 2 cores, once per machine)"
log "from $stamp_text"
cd "$work/src"
apt-get download -q "gcc-$gcc_major-source=$gcc_version" >"$logs/download-gcc.log" 2>&1 ||
  fail "cannot get the package gcc-$gcc_major-source $gcc_version (the gcc source of the installed cross compiler $compiler_version); see apt-get download gcc-$gcc_major-source=$gcc_version"
apt-get source -q --download-only "mingw-w64=$mingw_version" >"$logs/download-mingw.log" 2>&1 ||
  fail "cannot get the source package mingw-w64 $mingw_version (that of the installed mingw-w64-i686-dev); is a deb-src line configured?"
# libz-mingw-w64 is Debian's zlib source repackaged; the zlib source package of the same zlib
# release is the one the mirrors keep (its zlib.h is compared with the installed one below).
zlib_source=$(apt-cache showsrc zlib 2>/dev/null | sed -n 's/^Version: //p' | grep -E "^([0-9]+:)?${zlib_upstream//./\\.}[.+~]" | head -1)
[ -n "$zlib_source" ] ||
  fail "no source package zlib of release $zlib_upstream (that of the installed libz-mingw-w64-dev $zlib_version); is a deb-src line configured?"
apt-get source -q --download-only "zlib=$zlib_source" >"$logs/download-zlib.log" 2>&1 ||
  fail "cannot get the source package zlib $zlib_source (release $zlib_upstream, that of the installed libz-mingw-w64-dev)"

log "unpacking"
run unpack-mingw dpkg-source -x --no-check mingw-w64_*.dsc mingw
run unpack-zlib dpkg-source -x --no-check zlib_*.dsc zlib
cmp -s zlib/zlib.h /usr/$T/include/zlib.h || fail "the zlib source's zlib.h is not the installed /usr/$T/include/zlib.h"
run unpack-gcc-deb dpkg-deb -x gcc-"$gcc_major"-source_*.deb gccdeb
tarball=$(ls gccdeb/usr/src/gcc-"$gcc_major"/gcc-"$gcc_upstream"*.tar.* 2>/dev/null | head -1)
[ -n "$tarball" ] || fail "gcc-$gcc_major-source $gcc_version holds no gcc-$gcc_upstream tarball"
# Only C, C++ and the libraries they need; the mingw compiler is plain gcc without Debian's patches.
mkdir gcc
run unpack-gcc tar -C gcc --strip-components=1 -xf "$tarball" --exclude='*/gcc/testsuite' --exclude='*/libgo' \
  --exclude='*/gcc/ada' --exclude='*/libphobos' --exclude='*/gcc/go' --exclude='*/gcc/d' --exclude='*/libgfortran'
rm -rf gccdeb gcc-"$gcc_major"-source_*.deb

# Windows 95/98/ME export CreateSemaphoreW only as a stub that fails: the locks of libgcc's win32
# thread support (unwinder registration, emutls) would silently not lock there. The name is NULL,
# so the ANSI call is the same call.
gthr=(gcc/libgcc/config/i386/gthr-win32.c gcc/libgcc/config/i386/gthr-win32.h)
sed -i 's/CreateSemaphoreW (NULL, 0, 65535, NULL)/CreateSemaphoreA (NULL, 0, 65535, NULL)/' "${gthr[@]}"
! grep -q 'CreateSemaphoreW' "${gthr[@]}" || fail "gthr-win32 still calls CreateSemaphoreW after the patch"
grep -q 'CreateSemaphoreA (NULL' "${gthr[@]}" || fail "gthr-win32 has no CreateSemaphore call to patch"

# The same for the CRT's lookups in msvcrt.dll (the code page and multibyte helpers, rand_s): with
# the W call they find nothing on 95/98/ME and take their cut-down fallbacks. The names are ASCII.
crt_wide=(mingw/mingw-w64-crt/include/msvcrt.h mingw/mingw-w64-crt/secapi/rand_s.c)
sed -i -e 's/GetModuleHandleW(L"msvcrt.dll")/GetModuleHandleA("msvcrt.dll")/' \
  -e 's/LoadLibraryW(L"advapi32.dll")/LoadLibraryA("advapi32.dll")/' "${crt_wide[@]}"
! grep -qE 'GetModuleHandleW|LoadLibraryW' "${crt_wide[@]}" || fail "the CRT still calls a W function after the patch"

log "mingw-w64 CRT"
mkdir -p "$work/crt"
cd "$work/crt"
run crt-configure "$work/src/mingw/mingw-w64-crt/configure" --host=$T --prefix="$prefix/$T" \
  --enable-lib32 --disable-lib64 CC=$T-gcc-win32 CFLAGS="-O2 $ARCH_FLAGS" CCASFLAGS="-march=i486"
run crt-make make -j"$(nproc)"
run crt-install make install

log "gcc's target libraries (the compiler itself is not built)"
# gcc's configure looks for the target headers in mingw/include below the sysroot; without them it
# builds a cut-down libgcc.
mkdir -p "$work/sysroot/mingw"
ln -s /usr/$T/include "$work/sysroot/mingw/include"
ln -s "$prefix/$T/lib" "$work/sysroot/mingw/lib"
mkdir -p "$work/gcc"
cd "$work/gcc"
run gcc-configure "$work/src/gcc/configure" --target=$T --prefix="$prefix" --with-sysroot="$work/sysroot" \
  --with-arch=i486 --with-tune=generic --enable-languages=c,c++ --enable-threads=win32 \
  --disable-sjlj-exceptions --with-dwarf2 --disable-multilib --enable-static --enable-shared=libgcc \
  --disable-nls --disable-libgomp --disable-libquadmath --disable-libssp --disable-lto --disable-libatomic \
  --enable-fully-dynamic-string --enable-libstdcxx-time=yes --enable-libstdcxx-filesystem-ts=yes \
  --disable-bootstrap --with-as=/usr/bin/$T-as --with-ld=/usr/bin/$T-ld
run gcc-configure-gcc make configure-gcc all-build-libiberty
# libgcc includes a few generated headers from gcc's build folder; -o keeps make from building xgcc.
run gcc-headers make -C gcc -j"$(nproc)" -o xgcc -o specs -o Makefile libgcc.mvars tconfig.h tm.h options.h \
  insn-modes.h insn-constants.h insn-flags.h tm_p.h version.h
mkdir -p gcc/include
# The target libraries are compiled by Debian's compiler binary instead of the in-tree xgcc/xg++.
sed -i \
  -e 's#\$\$r/\$(HOST_SUBDIR)/gcc/xgcc -B\$\$r/\$(HOST_SUBDIR)/gcc/\?#'$T'-gcc-win32#' \
  -e 's#\$\$r/\$(HOST_SUBDIR)/gcc/xg++ -B\$\$r/\$(HOST_SUBDIR)/gcc/#'$T'-g++-win32#' \
  -e 's#\$\$r/\$(HOST_SUBDIR)/gcc/xgcc -shared-libgcc -B\$\$r/\$(HOST_SUBDIR)/gcc #'$T'-gcc-win32 -shared-libgcc #' \
  -e "s#^CFLAGS_FOR_TARGET = -g -O2\$#CFLAGS_FOR_TARGET = -O2 $ARCH_FLAGS#" \
  -e "s#^CXXFLAGS_FOR_TARGET = -g -O2\$#CXXFLAGS_FOR_TARGET = -O2 $ARCH_FLAGS#" Makefile
[ "$(grep -cE "^(CC|GCC|CXX|RAW_CXX)_FOR_TARGET=.*$T-g(cc|\+\+)-win32|^C(XX)?FLAGS_FOR_TARGET = -O2 -march=i486" Makefile)" = 6 ] ||
  fail "gcc's Makefile does not look as expected: the target compiler or flags were not replaced"
nogcc=(-o all-gcc -o maybe-all-gcc)
run libgcc make -j"$(nproc)" "${nogcc[@]}" all-target-libgcc
# std::random_device's rdrand/rdseed path is compiled for a newer processor (cmov): left out.
run libstdcxx env ac_cv_x86_rdrand=no ac_cv_x86_rdseed=no make -j"$(nproc)" "${nogcc[@]}" -o all-target-libgcc -o maybe-all-target-libgcc all-target-libstdc++-v3
run gcc-install make "${nogcc[@]}" -o all-target-libgcc -o all-target-libstdc++-v3 \
  install-target-libgcc install-target-libstdc++-v3
gcclib=lib/gcc/$T/$gcc_upstream
# libgcc adds -g of its own; Debian ships these libraries without debug information too.
for a in "$prefix/$gcclib/libgcc.a" "$prefix/$gcclib/libgcc_eh.a" "$prefix/$T/lib/libstdc++.a" \
  "$prefix/$T/lib/libsupc++.a" "$prefix/$T/lib/libstdc++fs.a"; do
  $T-strip --strip-debug "$a"
done

log "zlib"
mkdir -p "$work/zlib"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
  run zlib $T-gcc-win32 -O2 $ARCH_FLAGS -c "$work/src/zlib/$c.c" -o "$work/zlib/$c.o"
done
rm -f "$prefix/$T/lib/libz.a"
run zlib-archive $T-ar rcs "$prefix/$T/lib/libz.a" "$work"/zlib/*.o

# The compilers the build uses: Debian's, with code for a 486 and this runtime first. The gcc
# folder comes before mingw-w64's, as in the compiler's own order: mingw-w64 installs a crtbegin.o
# of its own that does not register the DWARF unwind tables, and with it every throw ends in
# terminate(). Paths are relative to the wrapper, so the folder can be renamed into place.
mkdir -p "$prefix/bin"
for tool in gcc g++; do
  wrapper=$prefix/bin/i486-w64-mingw32-$tool-win32
  {
    echo '#!/bin/sh'
    echo "# Debian's $T-$tool-win32 with code for a 486, linked against the 486 runtime of this folder."
    echo 'P=$(cd "$(dirname "$0")/.." && pwd)'
    if [ $tool = g++ ]; then
      echo "I=\$P/$T/include/c++/$gcc_upstream"
      echo "exec $T-g++-win32 $ARCH_FLAGS -nostdinc++ -isystem \"\$I\" -isystem \"\$I/$T\" -isystem \"\$I/backward\" \\"
    else
      echo "exec $T-gcc-win32 $ARCH_FLAGS \\"
    fi
    echo "  -B\"\$P/$gcclib/\" -B\"\$P/$T/lib/\" \"\$@\""
  } >"$wrapper"
  # Test programs that need std::mutex (GoogleTest) switch to the posix model (cmake/posix-threads.sh
  # turns -win32 into -posix): Debian's posix compiler and runtime, unchanged. They never ship.
  printf '#!/bin/sh\n# Test programs only: Debian'"'"'s posix compiler and runtime, unchanged.\nexec %s-%s-posix "$@"\n' \
    $T $tool >"$prefix/bin/i486-w64-mingw32-$tool-posix"
done
chmod +x "$prefix"/bin/*

log "checking the runtime objects that programs link for instructions a 486 lacks"
bad=""
for lib in "$T/lib/libstdc++.a" "$T/lib/libsupc++.a" "$gcclib/libgcc_eh.a" "$gcclib/crtbegin.o" "$gcclib/crtend.o" \
  "$T/lib/crt2.o" "$T/lib/dllcrt2.o" "$T/lib/libmingw32.a" "$T/lib/libmsvcrt.a" "$T/lib/libmoldname.a" "$T/lib/libz.a"; do
  n=$($T-objdump -d "$prefix/$lib" | grep -cE $'\t(cmov[a-z]+|fcmov[a-z]+|fu?comip?|cmpxchg8b|rdtsc)( |$)' || true)
  [ "$n" = 0 ] || bad="$bad $lib ($n)"
done
# libgcc.a's _Float16 helpers (built with -msse2) and libmingwex.a's fenv functions (after a cpuid
# check) keep a few; the instruction check of the test command sees whether a program links them.
[ -z "$bad" ] || fail "instructions a 486 lacks in:$bad"

echo "$stamp_text" >"$prefix/stamp"
chmod 755 "$prefix"
rm -rf "$runtime"
mv "$prefix" "$runtime"
log "done: $runtime ($(du -sh "$runtime" | cut -f1))"
echo "$runtime"
