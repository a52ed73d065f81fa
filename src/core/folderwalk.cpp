#include "folderwalk.h"

#include "core/archivereading.h"

#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

QString imageFilterPatterns()
{
    // The first six are the classic set; TIFF's short suffix and WebP are read by the same
    // installed image readers, and scanners and web pages make them often.
    return QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.tiff *.tif *.webp");
}

QStringList walkFolder(
    const QString &root, const QStringList &namePatterns, const std::function<bool()> &keepGoing)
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
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                enqueue(entry.absoluteFilePath());
            else
                files.append(entry.absoluteFilePath());
        }
    }
    return files;
}
