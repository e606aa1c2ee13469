#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>

namespace mv {

class Db;

// A thread with a read-only connection of its own to a data file, for reads that take long
// (searches over years, sorts, exports): the caller's thread stays free, and interrupt() stops
// the statement running there. Jobs run one after the other in the order given; each sees the
// connection as the previous job left it, so a job may leave a cursor open for the next one.
// QtSql connections belong to the thread that made them: everything that touches the worker's
// Db, including the destruction of its queries, must run as a job.
class DbWorker
{
public:
    // Opens the file in the worker thread. Throws DbError when it cannot be opened. An empty
    // path makes a worker without a connection of its own, for long work that opens its own (a
    // migration, the automatic backup): its jobs are given a Db that is not open.
    explicit DbWorker(const QString &path);
    // Waits for the jobs given so far, then closes the connection.
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    const QString &path() const
    {
        return m_path;
    }

    // The outcome of a job, shared between the worker and the caller.
    class Ticket
    {
    public:
        bool done() const;
        // Blocks until the job has run; rethrows what it threw.
        void wait() const;
        // Blocks for at most `ms` milliseconds; true when the job has run.
        bool waitFor(int ms) const;
        // Asks the job to stop (from any thread): the statement it steps fails with a DbError.
        // Cursors left open by earlier jobs stay usable; later jobs run normally.
        void cancel() const
        {
            m_state->cancel = true;
        }
        bool cancelled() const
        {
            return m_state->cancel;
        }

    private:
        friend class DbWorker;
        struct State
        {
            mutable std::mutex mutex;
            mutable std::condition_variable cv;
            bool done = false;
            std::exception_ptr error;
            std::atomic<bool> cancel{false};
        };
        std::shared_ptr<State> m_state = std::make_shared<State>();
    };

    // Queues `job`; it runs in the worker thread with the worker's connection.
    Ticket post(std::function<void(Db &)> job);
    // The same for a job that watches its own ticket, e.g. to stop between statements or rows
    // when cancelled.
    Ticket postWatched(std::function<void(Db &, const Ticket &self)> job);
    // Runs `job` there and waits for it (rethrowing what it threw).
    void run(std::function<void(Db &)> job);

private:
    void loop();

    QString m_path;
    std::unique_ptr<Db> m_db; // made, used and destroyed in the worker thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::function<void(Db &, const Ticket &)>, Ticket>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace mv
