/*
 * Keeps one running copy per home with an open-file-description write lock on
 * Library/Running.lock. take makes the folder and the file, then locks the whole file without
 * waiting. It hands the descriptor to a HomeLock whose destructor closes it, and the close is what
 * lets the lock go. isHeld opens the same file read-only and asks the kernel whether a write lock
 * would conflict, taking nothing itself.
 */
#include "platform/HomeLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

const QString HomeLock::FileName = QStringLiteral("Running.lock");

namespace {

QString lockPath(const QString& home)
{
    // The lock file sits in the home's Library folder: for home /h it is /h/Library/Running.lock.
    return QDir(home).filePath(QStringLiteral("Library/") + HomeLock::FileName);
}

// A lock of the open file itself rather than of the process: a second take in the same
// process is refused too, and only closing this very descriptor (or the process ending)
// lets it go.
struct flock wholeFile(short type)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of zero from offset zero covers the whole file, however large it later grows.
    lock.l_len = 0;
    return lock;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

std::unique_ptr<HomeLock> HomeLock::take(const QString& home, Outcome* outcome, QString* problem)
{
    const QString path = lockPath(home);
    // A fresh home may have no Library folder yet, and O_CREAT below makes the file but none of
    // the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        // errno is saved at once, before building the message below can change it.
        const int code = errno;
        *outcome = Outcome::Unavailable;
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(path, systemError(code));
        return nullptr;
    }
    struct flock lock = wholeFile(F_WRLCK);
    // F_OFD_SETLK never waits: a conflict fails at once with EAGAIN or EACCES, which are read as
    // another holder, while any other error means the file system gave no lock.
    if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0) {
        *outcome = Outcome::Taken;
        return std::unique_ptr<HomeLock>(new HomeLock(descriptor));
    }
    const int code = errno;
    ::close(descriptor);
    *outcome = code == EAGAIN || code == EACCES ? Outcome::HeldElsewhere : Outcome::Unavailable;
    if (problem)
        *problem = QStringLiteral("%1: %2").arg(path, systemError(code));
    return nullptr;
}

bool HomeLock::isHeld(const QString& home)
{
    const int descriptor
        = ::open(QFile::encodeName(lockPath(home)).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    // F_OFD_GETLK sets l_type to F_UNLCK when the write lock could be placed, so any other type
    // means a conflicting lock exists. A missing file or a failed query counts as not held.
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

HomeLock::HomeLock(int descriptor)
    : m_descriptor(descriptor)
{
}

HomeLock::~HomeLock()
{
    ::close(m_descriptor);
}

} // namespace platform
