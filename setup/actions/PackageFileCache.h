// PackageFileCache: the package file read through a few cached blocks.
#pragma once

#include "ioapi.h"

// The archive library reads the central directory a few small reads after a seek for each
// record: once at open for the index of names, and on every lookup when a package has no
// index (see PackageArchive). With plain buffered file access every seek dropped the buffer,
// so each of those reads went to the system. These functions keep the last blocks read and
// serve such reads from memory; large reads go to the file directly.
void fillCachedFileFunctions(zlib_filefunc_def* functions);
