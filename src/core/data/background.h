#pragma once

namespace mv {

// While it lives, the calling thread runs behind everything else of the machine: the lowest CPU
// priority (nice 19) and the idle I/O class, so that long housekeeping (the automatic backup and
// its checks) takes only what the till leaves over. The thread's former priorities come back
// when it ends. Where the system refuses, the thread simply keeps its priorities.
class BackgroundPriority
{
public:
    BackgroundPriority();
    ~BackgroundPriority();
    BackgroundPriority(const BackgroundPriority &) = delete;
    BackgroundPriority &operator=(const BackgroundPriority &) = delete;

private:
    int m_tid = 0;
    int m_nice = 0;
    int m_ioPriority = -1;
    bool m_niced = false;
};

} // namespace mv
