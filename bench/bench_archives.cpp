// SPDX-License-Identifier: GPL-3.0-or-later
// Comic book archives against the same pictures in a folder. Run by hand:
//
//     bench_archives [repetitions] [pages]
//
// Makes `pages` (default 200) scanned comic pages (1200 x 1700, 9 JPEG : 1 PNG) into a temporary
// folder and packs them into a CBZ as comic shops do (stored: JPEG does not compress further),
// into a deflated one, a deflated one stored out of name order (as `zip -r` stores a folder in
// the order the file system lists it) and into a solid CB7 (one LZMA stream: a page is reached only
// by decompressing every page before it). Prints the medians, runs of the kinds taking turns so
// that the machine's other work falls on each alike:
// - adding: the time to list and measure the pictures, as Open Folder does, from the folder
//   and from each CBZ, beside the time decoding every picture would take;
// - the PDF job: pages per second from the folder and from each CBZ, every core, and the ratio.

#include "benchpictures.h"
#include "pdf/pdfwriter.h"
#include "pictures/imageloading.h"
#include "pictures/picturesource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

QTextStream out(stdout);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double seconds(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e9;
}

enum class Packing { Stored, Deflated, SevenZip };

bool writeArchive(const QString &path, const QStringList &pictures, Packing packing)
{
    archive *a = archive_write_new();
    bool ok = (packing == Packing::SevenZip ? archive_write_set_format_7zip(a)
                                            : archive_write_set_format_zip(a))
            == ARCHIVE_OK
        && (packing != Packing::Stored
            || archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK)
        && archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const QString &picture : pictures) {
        if (!ok)
            break;
        QFile file(picture);
        ok = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, QFileInfo(picture).fileName().toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, bytes.size());
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK
            && archive_write_data(a, bytes.constData(), size_t(bytes.size())) == bytes.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

struct Source
{
    QString name;
    QStringList inputs; // what the user adds: the folder's pictures, or one archive
    QList<double> addSeconds;
    QList<double> pdfSeconds;
    FoundPictures found;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    setUpImageReading();
    const int repetitions = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int pages = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 200;

    QTemporaryDir folder;
    const QString pictures = folder.filePath(QStringLiteral("pictures"));
    QDir().mkpath(pictures);
    const QStringList paths = makePictures(pictures, pages, QSize(1200, 1700), lineArt);
    const QString stored = folder.filePath(QStringLiteral("stored.cbz"));
    const QString deflated = folder.filePath(QStringLiteral("deflated.cbz"));
    const QString shuffled = folder.filePath(QStringLiteral("shuffled.cbz"));
    QStringList shuffledPaths = paths;
    std::shuffle(shuffledPaths.begin(), shuffledPaths.end(), std::mt19937(7));
    const QString sevenZip = folder.filePath(QStringLiteral("solid.cb7"));
    if (!writeArchive(stored, paths, Packing::Stored)
        || !writeArchive(deflated, paths, Packing::Deflated)
        || !writeArchive(shuffled, shuffledPaths, Packing::Deflated)
        || !writeArchive(sevenZip, paths, Packing::SevenZip)) {
        out << "could not write the archives\n";
        return 1;
    }

    QList<Source> sources = { { QStringLiteral("folder"), paths, {}, {}, {} },
        { QStringLiteral("CBZ, stored"), { stored }, {}, {}, {} },
        { QStringLiteral("CBZ, deflated"), { deflated }, {}, {}, {} },
        { QStringLiteral("CBZ, shuffled"), { shuffled }, {}, {}, {} },
        { QStringLiteral("CB7, solid"), { sevenZip }, {}, {}, {} } };
    out << pages << " pages of 1200 x 1700 line art, median of " << repetitions
        << " runs, files warm in the page cache\n";
    out << "stored.cbz " << QFileInfo(stored).size() / 1024 << " KB, deflated.cbz "
        << QFileInfo(deflated).size() / 1024 << " KB, solid.cb7 "
        << QFileInfo(sevenZip).size() / 1024 << " KB\n";
    out.flush();

    const QString target = folder.filePath(QStringLiteral("out.pdf"));
    for (int run = 0; run <= repetitions; ++run) {
        for (Source &source : sources) {
            const double add = seconds([&] { source.found = measurePictures(source.inputs); });
            QList<PageSource> pageSources;
            for (const QString &path : std::as_const(source.found.paths))
                pageSources.append({ path, Turn::None });
            PdfWriter writer;
            const double pdf
                = seconds([&] { writer.write(pageSources, DisplayGeometry(), target); });
            if (source.found.paths.size() != pages || !writer.unreadableFiles().isEmpty()) {
                out << source.name << ": " << source.found.paths.size() << " pictures found, "
                    << writer.unreadableFiles().size() << " unreadable\n";
                return 1;
            }
            // The first run only warms the page cache.
            if (run > 0) {
                source.addSeconds << add;
                source.pdfSeconds << pdf;
            }
        }
        out << "  run " << run << " done\n";
        out.flush();
    }

    QList<double> decodeAll;
    for (int run = 0; run < repetitions; ++run)
        decodeAll << seconds([&] {
            for (const QString &path : std::as_const(sources.at(1).found.paths))
                loadImage(path);
        });

    const double folderRate = pages / median(sources.first().pdfSeconds);
    out << QStringLiteral("\n%1 %2 %3 %4\n")
               .arg("source", 15)
               .arg("add ms", 9)
               .arg("PDF pages/s", 12)
               .arg("vs folder", 10);
    for (const Source &source : std::as_const(sources)) {
        const double rate = pages / median(source.pdfSeconds);
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(source.name, 15)
                   .arg(1000 * median(source.addSeconds), 9, 'f', 1)
                   .arg(rate, 12, 'f', 2)
                   .arg(rate / folderRate, 10, 'f', 3);
    }
    out << QStringLiteral("decoding every picture of the stored CBZ instead: %1 ms\n")
               .arg(1000 * median(decodeAll), 0, 'f', 0);
    out.flush();
    return 0;
}
