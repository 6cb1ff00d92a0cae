// CallbackFailure: one kept std::exception_ptr, kept by any thread, thrown on by the GUI thread.
#include "CallbackFailure.h"

#include "SystemHeaders.h"

#include <exception>

namespace callback {

namespace {

// A callback on another thread (the dial service's, say) may keep a failure while the GUI
// thread's loop looks for one.
class Guard {
public:
    Guard() { InitializeCriticalSection(&m_section); }
    ~Guard() { DeleteCriticalSection(&m_section); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void enter() { EnterCriticalSection(&m_section); }
    void leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class Held {
public:
    explicit Held(Guard& guard) : m_guard(guard) { m_guard.enter(); }
    ~Held() { m_guard.leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Guard& m_guard;
};

Guard guard;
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
    Held held(guard);
    if (!kept)
        kept = std::current_exception();
}

bool failed()
{
    Held held(guard);
    return static_cast<bool>(kept);
}

void rethrowFailure()
{
    std::exception_ptr failure;
    {
        Held held(guard);
        if (!kept)
            return;
        failure = kept;
        kept = nullptr;
    }
    std::rethrow_exception(failure);
}

} // namespace callback
