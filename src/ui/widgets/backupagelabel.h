#pragma once

#include <QDateTime>
#include <QLabel>

#include "core/admin/backup.h"

namespace mv {

// "最近一次通过检查的备份: N 小时前" for the backups of `folder`, in red after a day without a
// good backup (or with none): the main window's status bar and the backup window show it.
class BackupAgeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BackupAgeLabel(QWidget *parent = nullptr);
    void refresh(const QString &folder, BackupFormat format, const QDateTime &now);
    bool stale() const
    {
        return m_stale;
    }

private:
    bool m_stale = true;
};

} // namespace mv
