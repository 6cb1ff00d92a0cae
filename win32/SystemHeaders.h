// SystemHeaders: windows.h for the wrappers, with winsock2.h ahead of it where it can still be.
#pragma once

// winsock2.h must come before windows.h, which would otherwise bring in the older winsock.h. A
// file that included windows.h before a wrapper uses no sockets and gets windows.h alone.
#ifndef _INC_WINDOWS
#include <winsock2.h>
#endif
#include <windows.h>
