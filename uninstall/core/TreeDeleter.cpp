/*
 * Deletes a folder tree through directory file descriptors. DeleteTree opens the top folder
 * without following links. DeleteEntries lists each folder's names up front and walks them
 * depth-first. RemoveEntry unlinks each entry, asking the optional refusal hook first. Failures
 * are appended to fNotDeleted through Failed, so one instance gathers them across calls. A folder
 * is removed only when everything in it went; kept files leave it and its parents in place without
 * counting as failures.
 */
#include "uninstall/core/TreeDeleter.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// These are matched as substrings of the full path: /opt/x/GXQM/Users/a/b.dat is kept because it
// contains GXQM/Users.
const QStringList TTreeDeleter::KeptTexts{QStringLiteral("GXQM/Users"), QStringLiteral("Extensions/History.xml"),
                                          QStringLiteral("Extensions/GXBookMarks.htm")};

namespace {

// O_NOFOLLOW makes the open fail on a symbolic link and O_DIRECTORY on anything but a folder, so a
// name that was swapped for a link after fstatat is not entered.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens a subfolder without following a link; a folder the owner may not read
// or search gets those permissions first.
int OpenFolderAt(int dirFd, const char* name, mode_t mode)
{
    int fd = openat(dirFd, name, kOpenFolder);
    // A chmod is tried only on EACCES. It adds rwx for the owner and keeps the other mode bits,
    // and the open is then tried once more.
    if (fd < 0 && errno == EACCES && fchmodat(dirFd, name, (mode & 07777) | S_IRWXU, 0) == 0)
        fd = openat(dirFd, name, kOpenFolder);
    return fd;
}

// The names in a folder, read before anything in it is removed.
bool ReadNames(int dirFd, std::vector<QByteArray>& names)
{
    // fdopendir takes over the descriptor it is given, and closedir closes it. A duplicate is used
    // so dirFd stays open for the later unlinkat calls.
    const int listFd = dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return false;
    }
    // readdir returns null both at the end and on error; errno, reset before each call, tells the
    // two apart.
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.isEmpty() && name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool ok = errno == 0;
    closedir(dir);
    return ok;
}

}  // namespace

bool TTreeDeleter::IsKeptPath(const QString& path)
{
    for (const QString& text : KeptTexts) {
        if (path.contains(text, Qt::CaseSensitive))
            return true;
    }
    return false;
}

void TTreeDeleter::Failed(const QString& path, int error)
{
    fNotDeleted << path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')');
}

bool TTreeDeleter::RemoveEntry(int dirFd, const QByteArray& name, const QString& path, bool isFolder)
{
    int error = 0;
    // A refused entry is reported as EPERM, like a real permission failure. ENOENT counts as
    // success because the entry is already gone.
    if (fRefuse && fRefuse(path))
        error = EPERM;
    else if (unlinkat(dirFd, name.constData(), isFolder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
        error = errno;
    if (error == 0)
        return true;
    Failed(path, error);
    return false;
}

bool TTreeDeleter::DeleteEntries(int dirFd, const QString& path)
{
    // The owner needs write and search permission on a folder to remove its entries.
    struct stat self {};
    if (fstat(dirFd, &self) == 0 && (self.st_mode & S_IRWXU) != S_IRWXU)
        fchmod(dirFd, (self.st_mode & 07777) | S_IRWXU);

    std::vector<QByteArray> names;
    // errno may hold no code after ReadNames fails, since it has closed the directory by then, so
    // EIO is reported in that case.
    if (!ReadNames(dirFd, names)) {
        Failed(path, errno ? errno : EIO);
        return false;
    }
    bool allGone = true;
    for (const QByteArray& name : names) {
        const QString childPath = path + QLatin1Char('/') + QFile::decodeName(name);
        struct stat st {};
        if (fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                Failed(childPath, errno);
                allGone = false;
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int childFd = OpenFolderAt(dirFd, name.constData(), st.st_mode);
            if (childFd < 0) {
                Failed(childPath, errno);
                allGone = false;
                continue;
            }
            const bool childGone = DeleteEntries(childFd, childPath);
            close(childFd);
            // The folder is unlinked only when its subtree is empty. Because of the && order,
            // RemoveEntry is not called after a failed child or a kept file below.
            allGone = childGone && RemoveEntry(dirFd, name, childPath, true) && allGone;
            continue;
        }
        // Files, links and anything else are removed as they are; a link is never followed.
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            fchmodat(dirFd, name.constData(), (st.st_mode & 07777) | S_IWUSR, 0);
        // A kept file clears allGone without calling Failed, so a kept file alone makes DeleteTree
        // return false while NotDeleted() stays empty.
        if (IsKeptPath(childPath)) {
            allGone = false;
            continue;
        }
        allGone = RemoveEntry(dirFd, name, childPath, false) && allGone;
    }
    return allGone;
}

bool TTreeDeleter::DeleteTree(const QString& folderPath)
{
    const QString folder = QDir::cleanPath(folderPath);
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat st {};
    // lstat is used rather than stat, so a link given as the top folder is reported as ENOTDIR
    // instead of being followed.
    if (lstat(encoded.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        Failed(folder, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Failed(folder, ENOTDIR);
        return false;
    }
    const int fd = OpenFolderAt(AT_FDCWD, encoded.constData(), st.st_mode);
    if (fd < 0) {
        Failed(folder, errno);
        return false;
    }
    const bool allGone = DeleteEntries(fd, folder);
    close(fd);
    if (!allGone)
        return false;
    // The top folder goes last, by its path, once its contents are gone.
    return RemoveEntry(AT_FDCWD, encoded, folder, true);
}
