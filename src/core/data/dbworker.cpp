#include "core/data/dbworker.h"

#include <sys/stat.h>
#include <vector>

#include <QFile>

#include "core/data/db.h"

namespace mv {

namespace {

// The identity of the file a name points at; {0, 0} when there is none.
std::pair<quint64, quint64> FileIdentity(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

} // namespace

bool DbWorker::Ticket::done() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

void DbWorker::Ticket::wait() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->cv.wait(lock, [this] {
        return m_state->done;
    });
    if (m_state->error)
        std::rethrow_exception(m_state->error);
}

bool DbWorker::Ticket::waitFor(int ms) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->cv.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return m_state->done;
    });
}

DbWorker::DbWorker(const QString &path)
    : m_path(path)
{
    m_thread = std::thread([this] {
        loop();
    });
    // The connection is opened by the first job, so that an unreadable file is reported here.
    try {
        run([this](Db &) {});
    } catch (...) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        throw;
    }
}

DbWorker::~DbWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

DbWorker::Ticket DbWorker::post(std::function<void(Db &)> job)
{
    return postWatched([job = std::move(job)](Db &db, const Ticket &) {
        job(db);
    });
}

DbWorker::Ticket DbWorker::postWatched(std::function<void(Db &, const Ticket &)> job)
{
    Ticket ticket;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.emplace_back(std::move(job), ticket);
    }
    m_wake.notify_one();
    return ticket;
}

void DbWorker::run(std::function<void(Db &)> job)
{
    post(std::move(job)).wait();
}

void DbWorker::loop()
{
    // A restore or compaction replaces the data file under its name. Later jobs then read the
    // file the name holds now, on a connection opened afresh; the earlier connection stays until
    // the end for the cursors still open on it (they read on in what they saw).
    std::pair<quint64, quint64> identity{0, 0};
    std::vector<std::unique_ptr<Db>> replaced;
    for (;;) {
        std::pair<std::function<void(Db &, const Ticket &)>, Ticket> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_stopping || !m_jobs.empty();
            });
            if (m_jobs.empty())
                break; // stopping, and every job given has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::exception_ptr error;
        try {
            if (m_db) {
                const auto now = FileIdentity(m_path);
                if (now != identity && now != std::pair<quint64, quint64>{0, 0})
                    replaced.push_back(std::move(m_db));
            }
            if (!m_db) {
                identity = FileIdentity(m_path);
                auto db = std::make_unique<Db>();
                if (!m_path.isEmpty())
                    db->openReadOnly(m_path);
                m_db = std::move(db);
            }
            const bool connected = m_db->isOpen();
            if (connected)
                m_db->setCancelFlag(&job.second.m_state->cancel);
            job.first(*m_db, job.second);
            if (connected)
                m_db->setCancelFlag(nullptr);
        } catch (...) {
            error = std::current_exception();
            if (m_db && m_db->isOpen())
                m_db->setCancelFlag(nullptr);
        }
        job.first = nullptr; // what the job held goes in this thread
        {
            const std::lock_guard lock(job.second.m_state->mutex);
            job.second.m_state->done = true;
            job.second.m_state->error = error;
        }
        job.second.m_state->cv.notify_all();
    }
    m_db.reset();
    replaced.clear();
}

} // namespace mv
