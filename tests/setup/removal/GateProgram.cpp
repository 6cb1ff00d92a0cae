// Test program run before a removal (BeforeUninstall): logs each run as "before PATH" in the gate
// folder's calls.txt and waits while the test keeps hold-gateprogram.exe there.
#include "GateRecord.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::string path = gate::modulePath(nullptr);
    gate::record("before", path);
    gate::holdWhileAsked(path);
    return 0;
}
