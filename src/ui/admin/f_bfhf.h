#pragma once

#include <functional>
#include <memory>

#include "core/admin/autobackup.h"
#include "core/admin/datastore.h"
#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_bfhf;
}

namespace mv {

class BackupCarePanel;

// Backup, restore and compaction of the data file, and the backup folder they use.
class Tt_bfhf : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_bfhf(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_bfhf() override;

    // What ends the program after a restore (the data connection is closed by then). Tests put a
    // stand-in here so that their own event loops keep running.
    void setQuitHandler(std::function<void()> quit)
    {
        m_quit = std::move(quit);
    }
    BackupCarePanel *carePanel() const
    {
        return m_care;
    }

protected:
    void firstShown() override;

private:
    void loadFolders();
    void chooseFolder();
    void openHomeFolder();
    QString checkedFolder();
    QString dataFilePath() const;
    void backup();
    void restore();
    void restoreFrom(const QString &source, const QString &folder);
    void listBackups();
    void restoreSelected();
    void compact();
    void openMigration();
    // Backup and restore follow the data source in use: copies of a data file, or dumps of a
    // database server (where "优化" has no meaning).
    void followDataSource();
    BackupFormat format() const
    {
        return m_store->backupFormat();
    }

    std::unique_ptr<Ui::Tt_bfhf> m_ui;
    std::function<void()> m_quit;
    QList<BackupEntry> m_backups;
    BackupCarePanel *m_care = nullptr;
    // The data the window works on (followDataSource).
    std::unique_ptr<DataStore> m_store;
};

} // namespace mv
