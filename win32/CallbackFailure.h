// CallbackFailure: an exception caught where the system called us, carried to our own code.
#pragma once

// i686 mingw-w64 unwinds with DWARF-2 tables, which cannot pass through user32's frames: a
// throw out of a window or dialog procedure would end the program with "terminate called"
// instead of its own box. So every callback catches, keeps the exception here and returns;
// the code that called the system (the message loop, the code after DialogBoxParam or
// CreateWindowEx) rethrows it. Keeping allocates nothing, so a failed allocation is carried
// like any other failure.
namespace callback {

// Call first on each thread that may throw. The runtime allocates a thread's exception state
// at the thread's first throw (win32 threads: with malloc); when that first throw is for
// want of memory, it cannot, and the program ends in std::terminate. This makes it now.
void prepareThread();
// Keeps the exception being handled, on any thread; only the first one of a run counts.
void keepFailure();
bool failed();
// Throws the kept exception, if any, and forgets it.
void rethrowFailure();

} // namespace callback
