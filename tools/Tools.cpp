// CTools: reverse lookup of a peer's address.
#include <winsock2.h>
#include <windows.h>

#include "DottedAddress.h"
#include "Tools.h"

namespace {

// This library carries its own copy of the runtime, whose exceptions cannot unwind into the
// calling program's frames: the program would end in "terminate called". A failure here (for
// want of memory: the texts are allocated) is a failed lookup: the text as it came, or, when
// even that copy cannot be made, the empty text, which allocates nothing.
CString Unresolved(const char* address)
{
    try {
        return CString(address);
    } catch (...) {
        return CString();
    }
}

} // namespace

CTools::CTools() = default;

CTools::~CTools() = default;

CString CTools::ResolveHostName(CString& address)
{
    try {
        unsigned char bytes[4];
        ParseDottedAddress(address, bytes);
        hostent* entry = gethostbyaddr(reinterpret_cast<const char*>(bytes), 4, AF_INET);
        if (entry != nullptr && entry->h_name != nullptr)
            return CString(entry->h_name);
    } catch (...) {
    }
    return Unresolved(address);
}

CString CTools::ResolveHostName(const char* address)
{
    try {
        CString text(address);
        return ResolveHostName(text);
    } catch (...) {
    }
    return Unresolved(address);
}
