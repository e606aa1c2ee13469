/*
 * Writes files so that the target path always holds either the old contents or the complete new
 * ones. TempFile creates a uniquely named hidden file beside the target and holds it locked.
 * renameOver or renameAsNew then sets its mode, syncs it to disk, renames it into place and syncs
 * the folder. AtomicFile wraps this for streamed writes through an FdDevice whose first error
 * sticks; commit reports whether a failure was a full disk and keeps the old file's permissions.
 * The flock that a live temporary file holds is what RemoveStaleTemporaries and HeldTemporaryIn
 * test to tell a file in use from one left over.
 */
#include "core/data/safefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString ErrnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// EFBIG and EDQUOT count as a full disk along with ENOSPC, since each means there is no more room
// for the file.
bool IsDiskFull(int code)
{
    return code == ENOSPC || code == EFBIG || code == EDQUOT;
}

QString RandomTag()
{
    // Holds 62 letters and digits; bounded(62) picks one of them evenly. Six picks give about
    // 5.7e10 possible names, and TempFile tries another name on EEXIST.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(62)]);
    return tag;
}

// The names the program gives its temporary files, and the journals SQLite keeps beside them.
const QRegularExpression &TempPattern()
{
    // Matches names such as ".morvique-save-Ab3xY9.tmp", whose purpose part is optional and
    // lower-case only, and the same name ending in "-journal", "-wal" or "-shm". Group 1 holds
    // that ending and is empty for the temporary file itself.
    static const QRegularExpression re(
        u"^\\.morvique-(?:[a-z]+-)?[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?$"_s);
    return re;
}

// Maps the owner, group and other bits of Qt one to one onto mode bits; Qt's separate user bits
// are not consulted.
mode_t ModeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

// Unbuffered writes straight to a descriptor; the first failure sticks, so that a caller that
// ignores one write's result still cannot commit a short file.
class FdDevice : public QIODevice
{
public:
    explicit FdDevice(int fd)
        : m_fd(fd)
    {}
    int failure() const
    {
        return m_errno;
    }

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }
    // Loops because write() may take only part of the buffer. EINTR is retried, and a write of
    // zero bytes is treated as ENOSPC so the loop cannot spin. The full size is returned only when
    // every byte was written.
    qint64 writeData(const char *data, qint64 size) override
    {
        // Once a write has failed, every later write is refused, so failure() still reports the
        // first error.
        if (m_errno != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(size - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_errno = errno;
                setErrorString(ErrnoText(m_errno));
                return -1;
            }
            if (n == 0) {
                m_errno = ENOSPC;
                setErrorString(ErrnoText(m_errno));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_errno = 0;
};

} // namespace

bool SyncPath(const QString &path)
{
    // fsync on a folder opened read-only makes a rename inside it last through a crash. The result
    // is false when either the open or the sync fails.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

TempFile::TempFile(const QString &folder, const QString &purpose)
{
    const QString dir = QFileInfo(folder).absoluteFilePath();
    int lastErrno = 0;
    // Up to 20 names are tried. The loop stops early on any error other than EEXIST.
    for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
        const QString candidate = dir + u"/.morvique-"_s + purpose + u'-' + RandomTag() + u".tmp"_s;
        const QByteArray name = QFile::encodeName(candidate);
        // O_EXCL makes open fail unless the name is new. Mode 0600 lasts until prepareRename sets
        // the final mode.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            lastErrno = errno;
            if (errno == EEXIST)
                continue;
            break;
        }
        // Another process sweeping stale files could take the new file for an orphan in the
        // moment before it is locked; it is still ours only when the name still points at it.
        struct stat mine = {};
        struct stat named = {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &mine) != 0
            || ::stat(name.constData(), &named) != 0 || mine.st_ino != named.st_ino
            || mine.st_dev != named.st_dev) {
            lastErrno = errno;
            ::close(fd);
            // The descriptor is closed, which also drops the lock, and a fresh name is tried.
            continue;
        }
        m_fd = fd;
        m_path = candidate;
    }
    if (m_fd < 0)
        throw FileError(u"无法在文件夹中写入文件: "_s + QDir::toNativeSeparators(dir) + u" ("_s
                        + ErrnoText(lastErrno) + u')');
}

TempFile::~TempFile()
{
    // Unless a rename has finished, the file is deleted. Closing the descriptor releases the lock
    // that marks the file as in use.
    if (!m_done)
        discard();
    if (m_fd >= 0)
        ::close(m_fd);
}

void TempFile::discard()
{
    if (m_done)
        return;
    m_done = true;
    QFile::remove(m_path);
    // Also removes the journal that SQLite may have created beside a temporary file used as a
    // database.
    QFile::remove(m_path + u"-journal"_s);
}

void TempFile::prepareRename(const QString &dest, QFileDevice::Permissions permissions)
{
    if (m_done)
        throw FileError(u"临时文件已删除: "_s + m_path);
    // The mode is set before the rename so the file appears at dest already with its final
    // permissions. The fsync puts the data on disk before the name points at it; without it, a
    // crash could leave dest empty or cut short.
    if (::fchmod(m_fd, ModeOf(permissions)) != 0) {
        m_errno = errno;
        throw FileError(u"无法设置文件权限: "_s + m_path + u" ("_s + ErrnoText(m_errno) + u')');
    }
    if (::fsync(m_fd) != 0) {
        m_errno = errno;
        throw FileError(u"无法写入磁盘: "_s + QDir::toNativeSeparators(dest) + u" ("_s
                        + ErrnoText(m_errno) + u')');
    }
}

void TempFile::finishRename(const QString &dest)
{
    // Marked done first so the destructor does not remove anything. The rename has already
    // happened, so a failed folder sync does not throw.
    m_done = true;
    QFile::remove(m_path + u"-journal"_s);
    SyncPath(QFileInfo(dest).absolutePath());
}

void TempFile::renameOver(const QString &dest, QFileDevice::Permissions permissions)
{
    prepareRename(dest, permissions);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(dest).constData()) != 0) {
        m_errno = errno;
        throw FileError(u"无法替换文件: "_s + QDir::toNativeSeparators(dest) + u" ("_s
                        + ErrnoText(m_errno) + u')');
    }
    finishRename(dest);
}

void TempFile::renameAsNew(const QString &dest, QFileDevice::Permissions permissions)
{
    prepareRename(dest, permissions);
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(dest);
    // RENAME_NOREPLACE fails with EEXIST when dest exists, so an existing file is never replaced.
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        // A file system that cannot refuse to replace in the rename itself.
        if (QFileInfo::exists(dest)) {
            // Reported the same way RENAME_NOREPLACE would report an existing dest.
            errno = EEXIST;
        } else {
            rc = ::rename(from.constData(), to.constData());
        }
    }
    if (rc != 0) {
        m_errno = errno;
        throw FileError(u"无法写入文件: "_s + QDir::toNativeSeparators(dest) + u" ("_s
                        + ErrnoText(m_errno) + u')');
    }
    finishRename(dest);
}

int RemoveStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList companions;
    for (const QString &name : names) {
        const QRegularExpressionMatch m = TempPattern().match(name);
        if (!m.hasMatch())
            continue;
        // Companion files are set aside and handled after every temporary file, so that a journal
        // is kept while its own file still exists.
        if (!m.captured(1).isEmpty()) {
            companions << name;
            continue;
        }
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // With O_NOFOLLOW, open fails on a symbolic link that carries a temporary file's name, and
        // the entry is skipped.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The owner holds the lock while it lives; a file nobody holds is left over.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(path.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    // A journal whose temporary file is gone is left over as well.
    for (const QString &name : std::as_const(companions)) {
        // For ".morvique-save-Ab3xY9.tmp-journal", lastIndexOf(".tmp") plus 4 cuts the name to
        // ".morvique-save-Ab3xY9.tmp".
        const QString base = name.left(name.lastIndexOf(u".tmp"_s) + 4);
        if (!dir.exists(base) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

bool HeldTemporaryIn(const QString &folder, const QStringList &purposes)
{
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return false;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = TempPattern().match(name);
        if (!m.hasMatch() || !m.captured(1).isEmpty())
            continue;
        const bool wanted = std::any_of(purposes.begin(), purposes.end(), [&](const QString &p) {
            // A purpose matches by the prefix ".morvique-<purpose>-"; for example, "save" matches
            // the files AtomicFile creates.
            return name.startsWith(u".morvique-"_s + p + u'-');
        });
        if (!wanted)
            continue;
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A shared lock fails with EWOULDBLOCK only while someone holds the exclusive lock. Any
        // other error counts as not held.
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

AtomicFile::AtomicFile(QString path)
    : m_path(QFileInfo(path).absoluteFilePath())
{}

AtomicFile::~AtomicFile()
{
    // Dropping the TempFile deletes the temporary file unless commit already renamed it.
    cancel();
}

bool AtomicFile::open()
{
    // Opening again throws away any unfinished earlier write.
    cancel();
    m_error.clear();
    m_diskFull = false;
    const QFileInfo target(m_path);
    if (target.isDir()) {
        m_error = u"“%1”是一个文件夹"_s.arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Sweeps up files left over from earlier saves that never finished, before a new one is made
    // in the same folder.
    RemoveStaleTemporaries(target.absolutePath());
    try {
        m_temp = std::make_unique<TempFile>(target.absolutePath(), u"save"_s);
    } catch (const FileError &e) {
        m_error = e.message();
        return false;
    }
    auto device = std::make_unique<FdDevice>(m_temp->handle());
    // Unbuffered, so each write reaches writeData at once and its error shows in failure() before
    // commit.
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_device = std::move(device);
    return true;
}

QIODevice &AtomicFile::device()
{
    // Valid only after open() returned true; before that, and after commit or cancel, m_device is
    // null.
    return *m_device;
}

QString AtomicFile::temporaryPath() const
{
    return m_temp ? m_temp->path() : QString();
}

bool AtomicFile::commit()
{
    if (!m_temp || !m_device) {
        if (m_error.isEmpty())
            m_error = u"文件未打开"_s;
        return false;
    }
    // A failed write anywhere since open fails the commit, even when the caller ignored the
    // results of its writes.
    const int failure = static_cast<FdDevice *>(m_device.get())->failure();
    if (failure != 0) {
        m_diskFull = IsDiskFull(failure);
        m_error =
            u"写入“%1”时出错（%2）"_s.arg(QDir::toNativeSeparators(m_path), ErrnoText(failure));
        cancel();
        return false;
    }
    QFileDevice::Permissions permissions = m_permissions;
    // Permissions given explicitly win. Otherwise the existing file's permissions are kept, and a
    // new file gets owner read and write.
    if (!m_hasPermissions) {
        const QFileInfo old(m_path);
        permissions =
            old.exists() ? old.permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    }
    try {
        m_temp->renameOver(m_path, permissions);
    } catch (const FileError &e) {
        m_diskFull = IsDiskFull(m_temp->lastErrno());
        m_error = e.message();
        cancel();
        return false;
    }
    // renameOver has marked the TempFile done, so dropping it here deletes nothing.
    m_device.reset();
    m_temp.reset();
    return true;
}

void AtomicFile::cancel()
{
    m_device.reset();
    m_temp.reset();
}

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    if (!file.open())
        throw FileError(file.errorString());
    // The result is not checked here because a failed write makes commit fail.
    file.device().write(bytes);
    if (!file.commit())
        throw FileError(file.errorString());
}

} // namespace mv
