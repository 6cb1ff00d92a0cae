# Cross toolchain: 32-bit Windows programs built by mingw-w64, run under Wine for tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# What ships runs on a 486 or a Pentium: Debian's cross compiler, with code for -march=i486 and
# linked against the runtime scripts/build-runtime.sh builds for it once per machine (Debian's
# own runtime is compiled for a Pentium Pro). The script names the folder without building.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-runtime.sh --where
                OUTPUT_VARIABLE TELVANE_I486_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE where_failed)
if(where_failed OR NOT EXISTS ${TELVANE_I486_RUNTIME}/stamp)
  message(FATAL_ERROR "The 486 runtime is not built (${TELVANE_I486_RUNTIME}): run scripts/install-deps.sh")
endif()

# The win32 thread model: the posix one links libwinpthread, which imports Vista and NT-only calls.
# GoogleTest needs std::mutex; its programs switch to the posix compilers (cmake/posix-threads.sh),
# Debian's as they are: test programs never ship.
set(CMAKE_C_COMPILER ${TELVANE_I486_RUNTIME}/bin/i486-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER ${TELVANE_I486_RUNTIME}/bin/i486-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The compilers' names do not lead CMake to the binutils.
foreach(tool ar ranlib strip objdump objcopy nm dlltool)
  string(TOUPPER ${tool} name)
  find_program(CMAKE_${name} i686-w64-mingw32-${tool})
endforeach()

# Test programs are started through the harness, which sets up the prefix and the display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/harness/wine-run.sh)
