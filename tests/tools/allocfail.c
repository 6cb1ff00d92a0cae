/* allocfail: a library that loadinto loads into a running program to make the program's own
 * memory allocations fail from then on, the way they fail when the machine has run out:
 * malloc, calloc and realloc of msvcrt.dll (and so operator new, which calls malloc) give
 * NULL with errno ENOMEM. Only the program's own import entries are replaced: the system's
 * libraries keep allocating, so a message box can still be shown. The library refuses to
 * load (LoadLibrary gives NULL) unless all three entries were found and replaced. */
#include <windows.h>

#include <errno.h>
#include <stddef.h>

#include "importentry.h"

static void* __cdecl failingMalloc(size_t size)
{
    (void)size;
    errno = ENOMEM;
    return NULL;
}

static void* __cdecl failingCalloc(size_t count, size_t size)
{
    (void)count;
    (void)size;
    errno = ENOMEM;
    return NULL;
}

/* A failed realloc leaves the old block as it was. */
static void* __cdecl failingRealloc(void* block, size_t size)
{
    (void)block;
    (void)size;
    errno = ENOMEM;
    return NULL;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    HMODULE program = GetModuleHandleA(NULL);
    int replaced = 0;
    (void)instance;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    if (replaceImport(program, "msvcrt.dll", "malloc", (void*)failingMalloc) != NULL)
        ++replaced;
    if (replaceImport(program, "msvcrt.dll", "calloc", (void*)failingCalloc) != NULL)
        ++replaced;
    if (replaceImport(program, "msvcrt.dll", "realloc", (void*)failingRealloc) != NULL)
        ++replaced;
    return replaced == 3;
}
