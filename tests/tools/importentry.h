/* importentry: replacing one entry of a module's import table. Only that module's calls go
 * to the replacement; other modules keep their own entries. */
#pragma once

#include <windows.h>

/* Replaces the import entry of library!name in module with replacement; returns the old
 * entry, or NULL when the module does not import it by name. */
void* replaceImport(HMODULE module, const char* library, const char* name, void* replacement);
