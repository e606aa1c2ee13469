#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "core/data/migrate.h"
#include "ui/context/f_base_1.h"

class QThread;
class QTimer;

namespace Ui {
class Tt_sjqy;
}

namespace mv {

// "数据迁移": copies the shop's data file into an empty database on a server (and may then move
// this computer onto the server), or a server's data back into a new data file the shop can
// carry. The copy runs on a worker thread with a progress bar and "取消"; afterwards the window
// lists what was copied, table by table, with the row counts and totals that were checked.
class Tt_sjqy : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_sjqy(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_sjqy() override;

    // Esc and "退出" while a copy runs stop the copy first; the window stays open to say so.
    void reject() override;

    bool isRunning() const
    {
        return m_thread != nullptr;
    }

signals:
    // A copy ended (done, failed or cancelled) and its outcome was shown.
    void copyEnded();

protected:
    void firstShown() override;

private:
    enum class Direction { ToServer, ToFile };
    void fillBoxes();
    void chooseFile();
    void chooseNewFile();
    void startToServer();
    void startToFile();
    void start(Direction direction, const QString &from, const QString &to);
    void cancel();
    void showProgress();
    void done();
    void showSummary(const QList<CopiedTable> &tables);
    void offerSwitch(const QString &address);
    bool refuseAddress(const QString &address);

    std::unique_ptr<Ui::Tt_sjqy> m_ui;
    QThread *m_thread = nullptr;
    QTimer *m_poll = nullptr;
    Direction m_direction = Direction::ToServer;
    QString m_target;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_all{0};
    // Written by the worker, read once it has finished.
    QList<CopiedTable> m_result;
    std::exception_ptr m_failure;
};

} // namespace mv
