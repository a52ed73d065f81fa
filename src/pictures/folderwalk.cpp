// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderwalk.h"

#include "pictures/archivereading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QQueue>

#include <memory>

namespace {

// A folder on the way down from the root, by its real location, with the folder it was found
// in: the chain of one folder's ancestors, shared by the folders below it.
struct Branch
{
    QString canonicalPath;
    std::shared_ptr<const Branch> parent;
};

struct QueuedFolder
{
    QString path;
    std::shared_ptr<const Branch> branch;
};

bool liesIn(const Branch *branch, const QString &canonicalPath)
{
    for (; branch; branch = branch->parent.get()) {
        if (branch->canonicalPath == canonicalPath)
            return true;
    }
    return false;
}

bool canList(const QFileInfo &folder)
{
#ifdef Q_OS_UNIX
    // Listing needs read permission, and looking at the entries needs search permission.
    return folder.isReadable() && folder.isExecutable();
#else
    return folder.isReadable();
#endif
}

} // namespace

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// Entries of `folder` that QDir leaves out because their names do not come back unchanged from
// the platform's 8-bit encoding: folders, and files that match `patterns`. Hidden ones are
// passed over, as by the walk.
void addUnlistable(const QString &folder, const QStringList &patterns, QStringList *names)
{
#ifdef Q_OS_UNIX
    const QByteArray nativeFolder = QFile::encodeName(folder);
    DIR *listing = ::opendir(nativeFolder.constData());
    if (!listing)
        return;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        const QString shown = QFile::decodeName(name);
        if (name.startsWith('.') || QFile::encodeName(shown) == name)
            continue;
        struct stat info;
        const bool isFolder
            = ::stat((nativeFolder + '/' + name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        if (isFolder || QDir::match(patterns, shown))
            names->append(QDir(folder).filePath(shown));
    }
    ::closedir(listing);
#else
    Q_UNUSED(folder);
    Q_UNUSED(patterns);
    Q_UNUSED(names);
#endif
}

} // namespace

QString imageFilterPatterns()
{
    // The first six are the classic set; TIFF's short suffix and WebP are read by the same
    // installed image readers, and scanners and web pages make them often.
    return QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.tiff *.tif *.webp");
}

QStringList walkFolder(const QString &root, const QStringList &namePatterns,
    const std::function<bool()> &keepGoing, QStringList *unreadableFolders, QStringList *unlistable)
{
    // Folders are listed whatever their names; the patterns only pick files. Without
    // QDir::Hidden and QDir::System, hidden entries are left out; links show up as what they
    // point to.
    const QDir::Filters filters = QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot;

    // Comic book archives are found beside the pictures, whatever patterns the caller gives.
    const QStringList patterns
        = namePatterns + comicArchivePatterns().split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QStringList files;
    QQueue<QueuedFolder> folders;
    // Only the folder's own ancestors decide whether following it goes round in a circle; a
    // second path to a folder walked elsewhere is walked again, as what it is under that path.
    QHash<QString, int> pathsWalked;

    const auto enqueue = [&folders, &pathsWalked](
                             const QString &path, const std::shared_ptr<const Branch> &parent) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || liesIn(parent.get(), canonical))
            return;
        int &walked = pathsWalked[canonical];
        if (walked >= maximumPathsPerFolder)
            return;
        ++walked;
        folders.enqueue({ path, std::make_shared<const Branch>(Branch { canonical, parent }) });
    };

    enqueue(QFileInfo(root).absoluteFilePath(), nullptr);
    while (!folders.isEmpty()) {
        if (keepGoing && !keepGoing())
            return {};
        const QueuedFolder folder = folders.dequeue();
        if (!canList(QFileInfo(folder.path))) {
            if (unreadableFolders)
                unreadableFolders->append(folder.path);
            continue;
        }
        const QFileInfoList entries
            = QDir(folder.path).entryInfoList(patterns, filters, QDir::NoSort);
        if (unlistable)
            addUnlistable(folder.path, patterns, unlistable);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                enqueue(entry.absoluteFilePath(), folder.branch);
            else
                files.append(entry.absoluteFilePath());
        }
    }
    return files;
}
