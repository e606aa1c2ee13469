#pragma once

#include <exception>
#include <memory>

#include "core/data/dbworker.h"
#include "core/data/migrate.h"
#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_sjqy;
}

namespace mv {

// "数据迁移": copies the shop's data file into an empty database on a server (and may then move
// this computer onto the server), or a server's data back into a new data file the shop can
// carry. The copy runs on a DbWorker with a progress bar and "取消"; afterwards the window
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
        return m_worker != nullptr;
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
    // How far the copy is, told by the worker's job (queued to this window's thread).
    void showProgress(qint64 done, qint64 all);
    void done();
    void showSummary(const QList<CopiedTable> &tables);
    void offerSwitch(const QString &address);
    bool refuseAddress(const QString &address);

    std::unique_ptr<Ui::Tt_sjqy> m_ui;
    // The copy opens connections of its own: the worker has none.
    std::unique_ptr<DbWorker> m_worker;
    DbWorker::Ticket m_ticket;
    Direction m_direction = Direction::ToServer;
    QString m_target;
    // Written by the worker's job, read once its ticket is done.
    QList<CopiedTable> m_result;
};

} // namespace mv
