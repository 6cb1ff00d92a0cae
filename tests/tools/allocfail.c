/* allocfail: a library that loadinto loads into a running program to make the program's own
 * memory allocations fail from then on, the way they fail when the machine has run out:
 * malloc, calloc and realloc of msvcrt.dll (and so operator new, which calls malloc) give
 * NULL with errno ENOMEM. Only the program's own import entries are replaced: the system's
 * libraries keep allocating, so a message box can still be shown. The library refuses to
 * load (LoadLibrary gives NULL) unless all three entries were found and replaced. */
#include <windows.h>

#include <errno.h>
#include <stddef.h>
#include <string.h>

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

/* Replaces the import entry of library!name in module with replacement; returns the old entry. */
static void* replaceImport(HMODULE module, const char* library, const char* name, void* replacement)
{
    BYTE* base = (BYTE*)module;
    IMAGE_NT_HEADERS* headers = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    IMAGE_IMPORT_DESCRIPTOR* descriptor;
    if (directory.VirtualAddress == 0)
        return NULL;
    for (descriptor = (IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress); descriptor->Name != 0;
         ++descriptor) {
        IMAGE_THUNK_DATA* names;
        IMAGE_THUNK_DATA* entries;
        if (lstrcmpiA((const char*)(base + descriptor->Name), library) != 0)
            continue;
        names = (IMAGE_THUNK_DATA*)(base + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                                           : descriptor->FirstThunk));
        entries = (IMAGE_THUNK_DATA*)(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++entries) {
            IMAGE_IMPORT_BY_NAME* byName;
            DWORD protection;
            void* old;
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            byName = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, name) != 0)
                continue;
            if (!VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function, PAGE_READWRITE, &protection))
                return NULL;
            old = (void*)entries->u1.Function;
            entries->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function, protection, &protection);
            return old;
        }
    }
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
