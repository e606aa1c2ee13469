#pragma once

#include <memory>

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include "core/error.h"

class QIODevice;

namespace mv {

// A failure to write a file; the text names the file and the reason.
class FileError : public Error
{
public:
    using Error::Error;
};

// A temporary file beside its final name, named ".morvique-<purpose>-XXXXXX.tmp" so that it can
// be recognised, and locked (flock) by the process that owns it for as long as that process
// lives. RemoveStaleTemporaries() removes the ones whose owner is gone. The file is removed again
// unless it was renamed into place.
class TempFile
{
public:
    // Creates the empty file in `folder`. Throws FileError.
    TempFile(const QString &folder, const QString &purpose);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const QString &path() const
    {
        return m_path;
    }
    // The descriptor of the file (opened read-write).
    int handle() const
    {
        return m_fd;
    }
    // Flushes the file to disk, gives it `permissions`, renames it over `dest` (replacing it) and
    // flushes the folder: after a power cut the name holds either the old or the whole new file.
    // Throws FileError; `dest` is untouched then.
    void renameOver(const QString &dest, QFileDevice::Permissions permissions);
    // The same for a name that must not exist yet: throws FileError, and leaves `dest` as it
    // is, when something is there already.
    void renameAsNew(const QString &dest, QFileDevice::Permissions permissions);
    // Removes the file now (and the journal SQLite may have left beside it).
    void discard();
    // The system's error code of the last failure of renameOver().
    int lastErrno() const
    {
        return m_errno;
    }

private:
    void prepareRename(const QString &dest, QFileDevice::Permissions permissions);
    void finishRename(const QString &dest);
    QString m_path;
    int m_fd = -1;
    int m_errno = 0;
    bool m_done = false;
};

// Removes the program's temporary files in `folder` that no living process holds, with the
// journals beside them. Returns how many files were removed.
int RemoveStaleTemporaries(const QString &folder);

// Whether a living process (this one included) holds a temporary file of one of `purposes` in
// `folder`: a compaction or restore is under way there, say.
bool HeldTemporaryIn(const QString &folder, const QStringList &purposes);

// Writes a file so that it is either replaced whole or not at all: the data goes into a
// temporary file beside it, every write and the final flush are checked, the file is synced to
// disk and only then renamed over the target. A full disk or any other failure reports failure
// and leaves the old file as it was. The new file keeps the old one's permissions (owner
// read-write for a new file, unless given).
class AtomicFile
{
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file. False (see errorString()) when that is impossible.
    bool open();
    // Where the content goes; valid after a successful open().
    QIODevice &device();
    // The temporary file's name, for a writer that can only open a file by name (it writes
    // there instead of through device()); valid after a successful open().
    QString temporaryPath() const;
    // Flushes, checks, syncs and renames. False (see errorString()) on any failure; the
    // temporary file is then removed and the target untouched.
    bool commit();
    void cancel();
    QString errorString() const
    {
        return m_error;
    }
    // Whether the failure was a full disk (or a file-size limit).
    bool diskFull() const
    {
        return m_diskFull;
    }
    void setPermissions(QFileDevice::Permissions permissions)
    {
        m_permissions = permissions;
        m_hasPermissions = true;
    }

private:
    QString m_path;
    std::unique_ptr<TempFile> m_temp;
    std::unique_ptr<QIODevice> m_device;
    QString m_error;
    bool m_diskFull = false;
    QFileDevice::Permissions m_permissions;
    bool m_hasPermissions = false;
};

// The whole of `bytes` into `path` through AtomicFile. Throws FileError with the reason.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// fsync of a file or folder by name; false when it cannot be done.
bool SyncPath(const QString &path);

} // namespace mv
