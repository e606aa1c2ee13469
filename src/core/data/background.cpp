#include "core/data/background.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mv {

namespace {

// From linux/ioprio.h, which not every system installs.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassIdle = 3;

int IoPriorityOf(int tid)
{
    return int(syscall(SYS_ioprio_get, kIoprioWhoProcess, tid));
}

bool SetIoPriority(int tid, int priority)
{
    return syscall(SYS_ioprio_set, kIoprioWhoProcess, tid, priority) == 0;
}

} // namespace

BackgroundPriority::BackgroundPriority()
    : m_tid(int(gettid()))
{
    // On Linux a "process" priority given a thread's id is that thread's alone.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(m_tid));
    if (errno == 0) {
        m_nice = nice;
        m_niced = setpriority(PRIO_PROCESS, id_t(m_tid), 19) == 0;
    }
    const int io = IoPriorityOf(m_tid);
    if (io >= 0 && SetIoPriority(m_tid, kIoprioClassIdle << kIoprioClassShift))
        m_ioPriority = io;
}

BackgroundPriority::~BackgroundPriority()
{
    if (m_ioPriority >= 0)
        SetIoPriority(m_tid, m_ioPriority);
    // Raising the priority back may be refused to an unprivileged process; the thread then
    // stays in the background, which is harmless.
    if (m_niced)
        setpriority(PRIO_PROCESS, id_t(m_tid), m_nice);
}

} // namespace mv
