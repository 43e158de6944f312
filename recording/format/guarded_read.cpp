#include "recording/format/guarded_read.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace recording::format {
namespace {

// The jump target of the guarded read running on this thread, if any. The guarded stretches
// below hold no object with a destructor and no lock, so leaving them by a jump is safe.
// Volatile, with signal fences around the read: otherwise the compiler may drop the stores,
// as nothing it can see reads them.
thread_local sigjmp_buf* volatile t_guard = nullptr;

void enterGuard(sigjmp_buf* guard) {
    t_guard = guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
void leaveGuard() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_guard = nullptr;
}
struct sigaction g_previous_action {};

void onBusError(int signal_number, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = t_guard) {
        t_guard = nullptr;
        siglongjmp(*guard, 1);
    }
    // A fault outside a guarded read is a real fault: whoever handled it before does so now.
    if (g_previous_action.sa_flags & SA_SIGINFO) {
        if (g_previous_action.sa_sigaction) {
            g_previous_action.sa_sigaction(signal_number, info, context);
            return;
        }
    } else if (g_previous_action.sa_handler != SIG_DFL && g_previous_action.sa_handler != SIG_IGN) {
        g_previous_action.sa_handler(signal_number);
        return;
    }
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous_action);
    });
}

}  // namespace

bool guardedCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    if (count == 0) return true;
    installHandler();
    sigjmp_buf guard;
    if (sigsetjmp(guard, 1) != 0) return false;
    enterGuard(&guard);
    std::memcpy(to, from, count);
    leaveGuard();
    return true;
}

bool guardedFind(const std::uint8_t* haystack, std::size_t haystack_size, const char* needle,
                 std::size_t needle_size, const std::uint8_t** found) {
    *found = nullptr;
    if (haystack_size < needle_size) return true;
    installHandler();
    sigjmp_buf guard;
    if (sigsetjmp(guard, 1) != 0) return false;
    enterGuard(&guard);
    const void* hit = memmem(haystack, haystack_size, needle, needle_size);
    leaveGuard();
    *found = static_cast<const std::uint8_t*>(hit);
    return true;
}

bool guardedFindByte(const std::uint8_t* haystack, std::size_t haystack_size, std::uint8_t byte,
                     const std::uint8_t** found) {
    *found = nullptr;
    if (haystack_size == 0) return true;
    installHandler();
    sigjmp_buf guard;
    if (sigsetjmp(guard, 1) != 0) return false;
    enterGuard(&guard);
    const void* hit = memchr(haystack, byte, haystack_size);
    leaveGuard();
    *found = static_cast<const std::uint8_t*>(hit);
    return true;
}

}  // namespace recording::format
