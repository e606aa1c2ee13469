/*
 * A label shows the age of the last good backup, recomputed on each refresh by LastGoodBackupAge
 * from the folder, format and the given time. stale() reports the last refresh and is true before
 * the first one.
 */
#include "ui/widgets/backupagelabel.h"

#include "core/audit/backupcare.h"

using namespace Qt::StringLiterals;

namespace mv {

BackupAgeLabel::BackupAgeLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(u"backupAge"_s);
}

void BackupAgeLabel::refresh(const QString &folder, BackupFormat format, const QDateTime &now)
{
    const BackupAge age = LastGoodBackupAge(folder, format, now);
    m_stale = age.stale;
    setText(age.text());
    // Stale ages turn red and bold, and an empty style sheet returns fresh ones to the default
    // look. The tooltip gives the exact backup time or says none has passed the check.
    setStyleSheet(age.stale ? u"color: #c00000; font-weight: bold;"_s : QString());
    setToolTip(age.at ? u"备份时间: "_s + age.at->toString(u"yyyy-MM-dd HH:mm:ss"_s)
                      : u"备份文件夹中还没有检查通过的备份"_s);
}

} // namespace mv
