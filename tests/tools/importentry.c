/* importentry: replacing one entry of a module's import table, for the test libraries that
 * make a running program's calls fail (allocfail.dll, callfail.dll). */
#include "importentry.h"

#include <string.h>

void* replaceImport(HMODULE module, const char* library, const char* name, void* replacement)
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
