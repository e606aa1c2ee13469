#pragma once

#include <QWidget>

#include "core/admin/autobackup.h"

class QLabel;
class QPushButton;

namespace mv {

class AppContext;
class BackupAgeLabel;

// The backup window's part for trusting the backups: how old the newest good backup is, the
// manifest kept beside the backup chosen in the list, and "恢复演练" (the newest automatic backup
// restored into a temporary file and checked against its manifest, the data file untouched).
class BackupCarePanel : public QWidget
{
    Q_OBJECT
public:
    BackupCarePanel(AppContext &ctx, QWidget *parent);
    // The backups of `folder` in `format` are listed: the age follows them.
    void refresh(const QString &folder, BackupFormat format);
    // The manifest of the backup chosen (null: none chosen).
    void showManifest(const BackupEntry *chosen);
    // Runs the drill on the backups of the folder last given; returns what it found.
    QString runDrill();

private:
    AppContext &m_ctx;
    BackupAgeLabel *m_age;
    QLabel *m_manifest;
    QPushButton *m_drill;
    QString m_folder;
    BackupFormat m_format = BackupFormat::DataFile;
};

// The manifest of a backup in the operator's words.
QString ManifestText(const BackupManifest &m);

} // namespace mv
