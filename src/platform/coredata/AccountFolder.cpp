/*
 * Confines file work to one account's cloud folder by holding that folder open as a descriptor and
 * reaching everything through *at calls relative to it. open accepts the folder only when the
 * token file read through the held descriptor matches the account's token. Each write goes through
 * writeAside, which writes and syncs a hidden file beside the target and then checks isInPlace.
 * writeFile renames that file over the name, writeNewFile links it in without replacing, and both
 * check the folder again afterwards. Paths below the root are walked one level at a time with
 * O_NOFOLLOW, while paths outside it are opened as they stand.
 */
#include "platform/coredata/AccountFolder.h"

#include "platform/coredata/CloudContainer.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::coredata {

namespace {

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

QString systemProblem()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

// Reads what the descriptor holds to its end; none on a failure.
std::optional<QByteArray> readToEnd(int descriptor)
{
    QByteArray bytes;
    // Each read takes up to the buffer's size, and the loop appends until read reports end of
    // file.
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // An interrupted read is retried rather than reported; any other failure drops the bytes
        // already read.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

bool writeEntirely(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put
            = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        // A zero-byte write makes no progress, so it is taken as a failure like an error. Partial
        // writes advance `done`, and the loop writes the rest.
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// Puts the file written aside in place under the target name only while no file has that
// name: renameat2 without replacing where the file system has it, else a hard link (which
// fails on a name taken) and the aside name removed. Failing, errno is EEXIST for a name
// taken.
bool placeWithoutReplacing(int folder, const char* aside, const char* target)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, aside, folder, target, RENAME_NOREPLACE) == 0)
        return true;
    // Only errors meaning the flag or the call is unsupported fall through to the link; EEXIST and
    // the rest return with errno as it was set.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    // linkat refuses an existing target with EEXIST. On success the aside name is unlinked,
    // leaving the file under the target name only.
    if (::linkat(folder, aside, folder, target, 0) == 0) {
        ::unlinkat(folder, aside, 0);
        return true;
    }
    // EPERM, ENOTSUP or ENOSYS mean this file system has no hard links; EEXIST and other errors
    // return false with errno kept.
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS)
        return false;
    // Neither (a share without hard links): the name is looked at just before the rename,
    // which leaves another writer only that moment to take it.
    struct stat status { };
    if (::fstatat(folder, target, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        // EEXIST is set by hand so that callers read a taken name the same way as they do from
        // renameat2 or linkat.
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, aside, folder, target) == 0;
}

// Declared ahead because this and emptyFolder call each other to go down a tree.
bool removeEntry(int parent, const char* name);

// Removes everything in the folder open at the descriptor, which it takes.
bool emptyFolder(int descriptor)
{
    // On success fdopendir owns the descriptor and closedir below closes it; only on failure is it
    // closed here.
    DIR* listing = ::fdopendir(descriptor);
    if (!listing) {
        ::close(descriptor);
        return false;
    }
    bool emptied = true;
    for (;;) {
        // errno is cleared before each readdir so that a null result can tell the end of the
        // listing (errno still 0) from a read error.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            emptied = emptied && errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // removeEntry is called before `emptied` is tested, so one failing entry does not stop the
        // rest from being tried, and `emptied` stays false once any entry fails.
        emptied = removeEntry(::dirfd(listing), entry->d_name) && emptied;
    }
    ::closedir(listing);
    return emptied;
}

// Removes the item named inside the folder open at `parent`: a folder with what it holds.
bool removeEntry(int parent, const char* name)
{
    // unlinkat without AT_REMOVEDIR removes a file or a link itself, never its target. An entry
    // already gone counts as removed.
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
        return true;
    // Unlinking a directory fails with EISDIR on Linux or EPERM elsewhere, and only these two lead
    // on to emptying it as a folder.
    if (errno != EISDIR && errno != EPERM)
        return false;
    // With O_NOFOLLOW, a link put in the folder's place after the failed unlink is refused, so the
    // emptying never leaves this tree.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folder < 0)
        return errno == ENOENT;
    const bool emptied = emptyFolder(folder);
    // The folder is removed even when emptying it partly failed, and the result is true only when
    // both steps worked.
    return (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && emptied;
}

// Calls `each` with the folder and the name of every entry in it not hidden (nor a dot
// entry); takes the descriptor, which may be -1 for a folder that could not be opened.
void listEntries(int folder, const std::function<void(int, const char*)>& each)
{
    if (folder < 0)
        return;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        // A leading dot skips '.', '..' and hidden entries, the aside files of writeAside among
        // them.
        if (entry->d_name[0] != '.')
            each(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

} // namespace

// The object owns the descriptor, and the destructor closes it.
AccountFolder::AccountFolder(int descriptor, QString root, QVariant token)
    : m_descriptor(descriptor)
    , m_root(std::move(root))
    , m_token(std::move(token))
{
}

AccountFolder::~AccountFolder()
{
    ::close(m_descriptor);
}

std::unique_ptr<AccountFolder> AccountFolder::open(const QVariant& token)
{
    if (!token.isValid())
        return nullptr;
    // The root path is read once here, and every later path check compares against this m_root
    // rather than a fresh rootPath.
    const QString root = CloudContainer::rootPath();
    const int descriptor = ::open(nativeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<AccountFolder> folder(new AccountFolder(descriptor, root, token));
    // A folder without the token, or holding another account's, is dropped, and the unique_ptr
    // closes its descriptor.
    if (!folder->holdsToken())
        return nullptr;
    return folder;
}

QVariant AccountFolder::tokenAt(const QString& folder)
{
    const int descriptor
        = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const QVariant token = tokenIn(descriptor);
    ::close(descriptor);
    return token;
}

QVariant AccountFolder::tokenIn(int folder)
{
    // A link is followed (some sync set-ups leave one), but only to a plain file: a pipe or
    // a device would hold the reader.
    const int file = ::openat(folder, nativeName(CloudContainer::IdentityTokenFileName).constData(),
        O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return {};
    // The type is checked on the file as opened, after any link was followed, so a target that is
    // not a regular file yields no bytes.
    struct stat status { };
    std::optional<QByteArray> bytes;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode))
        bytes = readToEnd(file);
    ::close(file);
    // Latin-1 decoding and trimming make "ABC\n" and "ABC" the same token. Empty text gives an
    // invalid QVariant, the same as a missing file.
    const QString token = bytes ? QString::fromLatin1(*bytes).trimmed() : QString();
    return token.isEmpty() ? QVariant() : QVariant(token);
}

bool AccountFolder::holdsToken() const
{
    // The token read from the folder held, not from whatever lies at the path by then.
    const QVariant token = tokenIn(m_descriptor);
    // The token is read through the held descriptor and compared as text with the one this object
    // was opened for.
    return token.isValid() && token.toString() == m_token.toString();
}

bool AccountFolder::isInPlace() const
{
    struct stat atPath { };
    struct stat held { };
    if (::stat(nativeName(m_root).constData(), &atPath) != 0 || ::fstat(m_descriptor, &held) != 0)
        return false;
    // Device and inode must both match. So another folder moved to the path, or a mount covering
    // it, fails here before the token is even read.
    return atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino && holdsToken();
}

int AccountFolder::openFolder(const QString& path, bool make, QString* problem) const
{
    // cleanPath folds away '.', doubled slashes and '..', so with root '/c' the path '/c/a/../b'
    // becomes '/c/b' and is walked below the root.
    const QString clean = QDir::cleanPath(path);
    if (clean == m_root)
        return ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    // Paths outside the root, including '/cx' beside root '/c', are opened as plain paths with no
    // link checks.
    if (!clean.startsWith(m_root + '/')) {
        if (make && !QDir().mkpath(clean)) {
            setProblem(problem, QStringLiteral("The folder could not be made."));
            return -1;
        }
        const int descriptor
            = ::open(nativeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            setProblem(problem, systemProblem());
        return descriptor;
    }
    // One level at a time, each inside the one above: none is followed out of the folder
    // held (a link met on the way is not taken).
    int current = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    // For root '/c' and path '/c/a/b', the levels are 'a' and then 'b'.
    const QStringList levels = clean.mid(m_root.size() + 1).split('/', Qt::SkipEmptyParts);
    for (const QString& level : levels) {
        // Once a level has failed, the remaining levels are skipped and -1 is returned.
        if (current < 0)
            break;
        const QByteArray name = nativeName(level);
        int next
            = ::openat(current, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        // Only a missing level is made, and only with `make`. A link or a file in its place fails
        // the open and is never replaced.
        if (next < 0 && errno == ENOENT && make) {
            // EEXIST covers another process making the folder between the failed open and mkdirat,
            // and the open is retried either way.
            if (::mkdirat(current, name.constData(), 0777) == 0 || errno == EEXIST)
                next = ::openat(
                    current, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (next < 0)
            setProblem(problem, systemProblem());
        ::close(current);
        current = next;
    }
    return current;
}

int AccountFolder::openParent(const QString& path, bool make, QString* name, QString* problem) const
{
    const QString clean = QDir::cleanPath(path);
    // For '/c/a/f' the name is 'f' and the parent '/c/a'. For '/f' the slash is at 0, and std::max
    // keeps '/' as the parent instead of an empty path.
    const qsizetype slash = clean.lastIndexOf('/');
    *name = clean.mid(slash + 1);
    return openFolder(clean.left(std::max<qsizetype>(slash, 1)), make, problem);
}

bool AccountFolder::makeFolder(const QString& path, QString* problem)
{
    const int folder = openFolder(path, true, problem);
    if (folder < 0)
        return false;
    ::close(folder);
    // The folders were made through the held descriptor; isInPlace tells whether that folder is
    // still the one at the root path. A false answer leaves the folders already made.
    if (!isInPlace()) {
        setProblem(problem, QStringLiteral("The cloud folder is away or another account's."));
        return false;
    }
    return true;
}

int AccountFolder::writeAside(const QString& path, const QByteArray& bytes, QByteArray* target,
    QByteArray* aside, QString* problem) const
{
    QString name;
    const int folder = openParent(path, false, &name, problem);
    if (folder < 0)
        return -1;
    *target = nativeName(name);
    *aside = nativeName(
        QStringLiteral(".%1.%2").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // The aside name '.name.<uuid>' is new on each call, and O_EXCL with O_NOFOLLOW refuses any
    // entry already there, a link included.
    const int file = ::openat(
        folder, aside->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (file < 0) {
        setProblem(problem, systemProblem());
        ::close(folder);
        return -1;
    }
    // fdatasync puts the bytes on disk before the file can take the target name.
    bool ok = writeEntirely(file, bytes) && ::fdatasync(file) == 0;
    if (!ok)
        setProblem(problem, systemProblem());
    // close can report a deferred write error, so its result is joined into ok.
    ok = ::close(file) == 0 && ok;
    // The check comes after the sync, so a folder that moved or changed hands during the write
    // receives no file.
    if (ok && !isInPlace()) {
        setProblem(problem, QStringLiteral("The cloud folder is away or another account's."));
        ok = false;
    }
    // On any failure the aside file is removed and the folder closed. On success the folder stays
    // open, and the caller places the file and closes it.
    if (!ok) {
        ::unlinkat(folder, aside->constData(), 0);
        ::close(folder);
        return -1;
    }
    return folder;
}

bool AccountFolder::writeFile(const QString& path, const QByteArray& bytes, QString* problem,
    const std::function<bool()>& stillWanted)
{
    QByteArray target;
    QByteArray aside;
    const int folder = writeAside(path, bytes, &target, &aside, problem);
    if (folder < 0)
        return false;
    bool ok = true;
    // stillWanted is asked only here, after the slow write and sync, just before the rename.
    if (stillWanted && !stillWanted()) {
        setProblem(problem, QStringLiteral("The file is no longer to be replaced."));
        ok = false;
    }
    // renameat replaces an existing target in one step, so readers see either the old file or the
    // new one whole.
    if (ok && ::renameat(folder, aside.constData(), folder, target.constData()) != 0) {
        setProblem(problem, systemProblem());
        ok = false;
    }
    if (!ok) {
        ::unlinkat(folder, aside.constData(), 0);
        ::close(folder);
        return false;
    }
    ::close(folder);
    // The renamed file stays whatever this says; false only tells the caller the folder moved or
    // changed hands around the write.
    if (!isInPlace()) {
        setProblem(
            problem, QStringLiteral("The cloud folder changed hands as the file was written."));
        return false;
    }
    return true;
}

AccountFolder::NewFile AccountFolder::writeNewFile(
    const QString& path, const QByteArray& bytes, QString* problem)
{
    QByteArray target;
    QByteArray aside;
    const int folder = writeAside(path, bytes, &target, &aside, problem);
    if (folder < 0)
        return NewFile::Failed;
    const bool placed = placeWithoutReplacing(folder, aside.constData(), target.constData());
    // errno is saved before setProblem and the unlink below can change it; EEXIST here means the
    // name was already taken.
    const int placing = errno;
    if (!placed) {
        setProblem(problem, QString::fromLocal8Bit(std::strerror(placing)));
        ::unlinkat(folder, aside.constData(), 0);
        ::close(folder);
        return placing == EEXIST ? NewFile::NameTaken : NewFile::Failed;
    }
    ::close(folder);
    if (!isInPlace()) {
        setProblem(
            problem, QStringLiteral("The cloud folder changed hands as the file was written."));
        return NewFile::Failed;
    }
    return NewFile::Written;
}

std::optional<QByteArray> AccountFolder::readFile(const QString& path, bool* missing) const
{
    // `missing` is reset first, so that only ENOENT from reaching the parent or opening the file
    // sets it.
    if (missing)
        *missing = false;
    QString name;
    const int folder = openParent(path, false, &name, nullptr);
    if (folder < 0) {
        // ENOENT while opening the folders on the way marks the file as missing rather than
        // unreadable.
        if (missing)
            *missing = errno == ENOENT;
        return std::nullopt;
    }
    const int file
        = ::openat(folder, nativeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // errno is saved before close(folder), so the error judged is the one from the open.
    const int opening = errno;
    ::close(folder);
    if (file < 0) {
        if (missing)
            *missing = opening == ENOENT;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readToEnd(file);
    ::close(file);
    return bytes;
}

bool AccountFolder::exists(const QString& path) const
{
    QString name;
    const int folder = openParent(path, false, &name, nullptr);
    if (folder < 0)
        return false;
    // With AT_SYMLINK_NOFOLLOW, a link counts as existing even when it leads nowhere.
    struct stat status { };
    const bool found
        = ::fstatat(folder, nativeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    return found;
}

QStringList AccountFolder::folders(const QString& path) const
{
    QStringList names;
    // Hidden ones (and the dot entries) are no one's content.
    listEntries(openFolder(path, false, nullptr), [&](int folder, const char* name) {
        // Each entry is checked relative to the listing without following links, so a link to a
        // folder is not counted.
        struct stat status { };
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
            names << QFile::decodeName(name);
    });
    // Sorted for a stable order, whereas names() keeps the listing's order.
    names.sort();
    return names;
}

QStringList AccountFolder::names(const QString& path) const
{
    QStringList names;
    listEntries(openFolder(path, false, nullptr),
        [&](int, const char* name) { names << QFile::decodeName(name); });
    return names;
}

std::unique_ptr<AccountFolder> AccountFolder::subfolder(const QString& path) const
{
    const int descriptor = openFolder(path, false, nullptr);
    if (descriptor < 0)
        return nullptr;
    // The cleaned path becomes the new root, so later paths given to the subfolder are walked
    // below it, one level at a time.
    return std::unique_ptr<AccountFolder>(
        new AccountFolder(descriptor, QDir::cleanPath(path), m_token));
}

bool AccountFolder::removeFile(const QString& path)
{
    QString name;
    const int folder = openParent(path, false, &name, nullptr);
    if (folder < 0)
        return false;
    // Without AT_REMOVEDIR only a file or a link is removed; a folder is left in place and false
    // is returned.
    const bool removed = ::unlinkat(folder, nativeName(name).constData(), 0) == 0;
    ::close(folder);
    return removed;
}

bool AccountFolder::removeItem(const QString& path, QString* problem)
{
    if (QDir::cleanPath(path) == m_root) {
        setProblem(problem, QStringLiteral("The account's folder itself is not removed."));
        return false;
    }
    QString name;
    const int folder = openParent(path, false, &name, problem);
    // A missing parent means the item is already gone, and that counts as success.
    if (folder < 0)
        return errno == ENOENT;
    const bool removed = removeEntry(folder, nativeName(name).constData());
    if (!removed)
        setProblem(problem, systemProblem());
    ::close(folder);
    return removed;
}

} // namespace platform::coredata
