// CallbackFailure: one kept std::exception_ptr for the GUI thread.
#include "CallbackFailure.h"

#include <exception>

namespace callback {

namespace {

std::exception_ptr kept;

} // namespace

void prepareThread()
{
    // The call reads the thread's exception state, which makes the runtime allocate it. The
    // function is declared pure: a result that is not used would let the call be left out.
    volatile int uncaught = std::uncaught_exceptions();
    static_cast<void>(uncaught);
}

void keepFailure()
{
    if (!kept)
        kept = std::current_exception();
}

bool failed()
{
    return static_cast<bool>(kept);
}

void rethrowFailure()
{
    if (!kept)
        return;
    std::exception_ptr failure = kept;
    kept = nullptr;
    std::rethrow_exception(failure);
}

} // namespace callback
