#include "folderwalk.h"

#include "core/archivereading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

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

QStringList walkFolder(
    const QString &root, const QStringList &namePatterns, const std::function<bool()> &keepGoing)
{
    return walkFolderNamingSkipped(root, namePatterns, keepGoing, nullptr);
}

QStringList walkFolderNamingSkipped(const QString &root, const QStringList &namePatterns,
    const std::function<bool()> &keepGoing, QStringList *unlistable)
{
    // Folders are listed whatever their names; the patterns only pick files. Without
    // QDir::Hidden and QDir::System, hidden entries are left out; links show up as what they
    // point to.
    const QDir::Filters filters = QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot;

    // Comic book archives are found beside the pictures, whatever patterns the caller gives.
    const QStringList patterns
        = namePatterns + comicArchivePatterns().split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QStringList files;
    QQueue<QString> folders;
    // Real locations of the folders queued so far: a link back to an ancestor (or a second link
    // to the same folder) would otherwise add the same pictures again under ever longer paths.
    QSet<QString> seen;

    const auto enqueue = [&folders, &seen](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            return;
        seen.insert(canonical);
        folders.enqueue(path);
    };

    enqueue(QFileInfo(root).absoluteFilePath());
    while (!folders.isEmpty()) {
        if (keepGoing && !keepGoing())
            return {};
        const QDir folder(folders.dequeue());
        const QFileInfoList entries = folder.entryInfoList(patterns, filters, QDir::NoSort);
        if (unlistable)
            addUnlistable(folder.path(), patterns, unlistable);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                enqueue(entry.absoluteFilePath());
            else
                files.append(entry.absoluteFilePath());
        }
    }
    return files;
}
