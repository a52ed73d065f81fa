// SPDX-License-Identifier: GPL-3.0-or-later
// Rows, preview, Open Images, Open Folder, dropped files and row clicks.
#include "mainwindow/mainwindow.h"

#include "items/imagelistwidget.h"
#include "items/sortableitem.h"
#include "mainwindow/listcommands.h"
#include "mainwindow/mainwindowform.h"
#include "mainwindow/previewpane.h"
#include "mainwindow/windowjob.h"
#include "pages/rotation.h"
#include "pictures/folderwalk.h"
#include "pictures/imageloading.h"
#include "pictures/listsources.h"
#include "pictures/nameorder.h"
#include "pictures/pdfreading.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPixmap>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <optional>

namespace {

using FolderWalk = std::function<QStringList(
    const QString &, const QStringList &, const std::function<bool()> &)>;
using Measuring = std::function<FoundPictures(const QStringList &, const std::function<bool()> &)>;
// What the worker does: the pictures found, read up to their headers, while `keepGoing` says so.
using PictureSearch = std::function<FoundPictures(const std::function<bool()> &keepGoing)>;

// Most walks end sooner; a longer one shows a progress dialog with Cancel.
constexpr int progressDialogDelay = 500; // ms

// Runs the search (a folder walk, the files picked by name) and the reading of every picture's
// header, archives and PDFs opened, on a worker thread so that the window stays alive meanwhile.
// Cancelling, or closing the window, gives nothing.
std::optional<FoundPictures> searchWithProgress(
    QWidget *parent, WindowJob &job, const PictureSearch &search)
{
    // Shared with the worker, which may still be finishing its current folder after a Cancel.
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<FoundPictures> watcher;
    QEventLoop waiting;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    job.setStop([cancelled, &waiting] {
        cancelled->store(true);
        waiting.quit();
    });
    const auto forgetStop = qScopeGuard([&job] { job.setStop({}); });
    watcher.setFuture(QtConcurrent::run(
        [search, cancelled] { return search([cancelled] { return !cancelled->load(); }); }));

    // Most searches end before the dialog would show; the window answers meanwhile all the same.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &waiting, &QEventLoop::quit);
    delay.start(progressDialogDelay);
    waiting.exec();

    if (!cancelled->load() && !watcher.isFinished()) {
        // Modal to nothing, like the PDF run's progress, so that closing the window is heard.
        QProgressDialog progress(
            MainWindow::tr("Searching for images..."), MainWindow::tr("Cancel"), 0, 0, parent);
        progress.setWindowModality(Qt::NonModal);
        progress.setMinimumDuration(0);
        QObject::connect(&progress, &QProgressDialog::canceled, &waiting, [&job] { job.stop(); });
        progress.show();
        waiting.exec();
    }
    if (cancelled->load() || !watcher.isFinished()) {
        cancelled->store(true);
        return std::nullopt;
    }
    return watcher.result();
}

} // namespace

void MainWindow::insertImages(const QStringList &paths, const QString &skipped)
{
    // The header is enough to learn the size; decoding every picture would take far longer.
    insertMeasuredImages(measurePictures(paths), skipped);
}

void MainWindow::insertMeasuredImages(const FoundPictures &pictures, const QString &skipped)
{
    QString message = tr("Inserted images: %1").arg(pictures.paths.size());
    if (!skipped.isEmpty())
        message += tr("; skipped: %1").arg(skipped);
    if (!pictures.refused.isEmpty())
        message += tr("; not read: %1").arg(namesForStatus(pictures.refused));
    if (!pictures.unreadableFolders.isEmpty()) {
        QStringList shown;
        for (const QString &folder : pictures.unreadableFolders)
            shown << QDir::toNativeSeparators(folder);
        message += tr(
            "; %n folders could not be read: %1", nullptr, int(pictures.unreadableFolders.size()))
                       .arg(namesForStatus(shown));
    }
    // The sizes go with the step, so that redoing it reads no header again.
    pushListCommand(new InsertRowsCommand(listCommandContext(),
        tr("Insert %n pictures", nullptr, int(pictures.paths.size())), message,
        [this, pictures] { addRows(pictures); }));

    // The pages follow the list's change (listChanged()); the picture is the first row's.
    const QTreeWidgetItem *first = form->treeWidget->topLevelItem(0);
    if (first && form->previewPane->shows() == PreviewShows::Picture)
        showPreview(first->text(ColPath));
}

void MainWindow::addRows(const FoundPictures &pictures)
{
    ImageListWidget *tree = form->treeWidget;

    // Rows are filled before they join the list, and join it together: one model update
    // instead of one per cell.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(pictures.paths.size());
    for (qsizetype i = 0; i < pictures.paths.size(); ++i) {
        const QString &path = pictures.paths.at(i);
        // A reference (a member, a page) is kept as it is; a file is kept by its absolute path.
        const QString source = isPictureReference(path) ? path : QFileInfo(path).absoluteFilePath();
        const QSize size = pictures.sizes.value(i);
        const RotationFlags flags = automaticRotationFlags(size, settings.autoSelect);

        auto *row = new SortableItem(nullptr);
        row->setText(
            ColFilename, listedPictureName(source, pictures.roots.value(i), settings.pageOrder));
        row->setText(ColDimension, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        row->setText(ColOrientation, orientationText(size));
        row->setText(ColRotateLeft, flags.rotateLeft);
        row->setText(ColRotateRight, flags.rotateRight);
        row->setText(ColPath, source);
        setPictureFault(row, pictures.faults.value(i, PictureFault::None));
        rows.append(row);
    }
    tree->addTopLevelItems(rows);
    tree->setPageOrder(settings.pageOrder);
    tree->sortItems(ColFilename, Qt::AscendingOrder);
}

void MainWindow::showPreview(const QString &path)
{
    previewedPicture = path;
    PreviewPane *pane = form->previewPane;
    const QSize area = pane->pictureArea();
    const Qt::TransformationMode mode
        = settings.fastPreview ? Qt::FastTransformation : Qt::SmoothTransformation;
    // A JPEG may be decoded at a reduced size, never below what the label shows.
    const QImage image = loadImage(path, area, nullptr, mode);
    // An unreadable file gives a null pixmap, which clears the label. A sliver is shown at least
    // one pixel wide; fitted to nothing, it would clear the label as if it could not be read.
    QSize shown = image.size().scaled(area, Qt::KeepAspectRatio);
    if (!area.isEmpty())
        shown = shown.expandedTo(QSize(1, 1));
    pane->showPicture(image.isNull()
            ? QPixmap()
            : QPixmap::fromImage(image.scaled(shown, Qt::IgnoreAspectRatio, mode)),
        path, pictureName(path));
}

void MainWindow::addImages()
{
    const QString filter = tr("Images, comic archives and PDFs (%1 %2 %3)")
                               .arg(imageFilter, archiveFilePatterns(), pdfFilePatterns());
    const QStringList files
        = QFileDialog::getOpenFileNames(this, tr("Add images"), settings.lastDirectory, filter);
    if (files.isEmpty())
        return;
    settings.lastDirectory = QFileInfo(files.first()).absolutePath();
    if (const std::optional<FoundPictures> found = picturesInFiles(files))
        insertMeasuredImages(*found);
}

void MainWindow::addFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Add folder"), settings.lastDirectory, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    settings.lastDirectory = folder;

    if (const std::optional<FoundPictures> found = picturesInFolder(folder))
        insertMeasuredImages(*found);
}

QStringList MainWindow::namePatterns() const
{
    return imageFilter.split(QLatin1Char(' '), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

std::optional<FoundPictures> MainWindow::picturesInFolder(const QString &folder)
{
    WindowJob job(currentJob, this, form);
    // Written by the worker; read only once it has finished.
    const auto unreadable = std::make_shared<QStringList>();
    const auto unlistable = std::make_shared<QStringList>();
    const FolderWalk walk = folderWalk
        ? folderWalk
        : FolderWalk([unreadable, unlistable](const QString &root, const QStringList &patterns,
                         const std::function<bool()> &keepGoing) {
              return walkFolder(root, patterns, keepGoing, unreadable.get(), unlistable.get());
          });
    const Measuring measure = pictureMeasuring ? pictureMeasuring : Measuring(measurePictures);
    std::optional<FoundPictures> found = searchWithProgress(this, job,
        [walk, measure, folder, patterns = namePatterns()](const std::function<bool()> &keepGoing) {
            FoundPictures pictures = measure(walk(folder, patterns, keepGoing), keepGoing);
            pictures.roots = QStringList(pictures.paths.size(), folder);
            return pictures;
        });
    if (found) {
        found->unreadableFolders = *unreadable;
        // No path Qt holds reaches them, so they are named rather than dropped without a word.
        for (const QString &name : std::as_const(*unlistable))
            found->refused << tr("%1: its name is not valid UTF-8")
                                  .arg(QDir::toNativeSeparators(QFileInfo(name).fileName()));
    }
    return found;
}

std::optional<FoundPictures> MainWindow::picturesInFiles(const QStringList &files)
{
    // Headers of picture files are read in a moment, but an archive may have to be decompressed
    // through (a solid 7z), and a PDF parsed: whatever was picked is read on the worker, as a
    // folder search is, with its progress and Cancel.
    if (files.isEmpty())
        return FoundPictures();
    WindowJob job(currentJob, this, form);
    const Measuring measure = pictureMeasuring ? pictureMeasuring : Measuring(measurePictures);
    return searchWithProgress(this, job, [files, measure](const std::function<bool()> &keepGoing) {
        return measure(files, keepGoing);
    });
}

// Files and folders dropped on the list are added as Open Images and Open Folder add them, in
// one step; a cancelled folder search adds nothing, as in Open Folder.
void MainWindow::addDroppedUrls(const QList<QUrl> &urls)
{
    // Archives and PDFs dropped by name are taken as Open Images takes them.
    const DroppedSources dropped = sortDroppedUrls(urls,
        namePatterns() + archiveFilePatterns().split(QLatin1Char(' '))
            + QStringList(pdfFilePatterns()));
    const QString skipped = namesForStatus(dropped.skipped);
    // Only things that are no pictures: the list, and its order, stay as they are.
    if (dropped.pictures.isEmpty() && dropped.folders.isEmpty()) {
        if (!skipped.isEmpty())
            form->statusBar->showMessage(tr("Nothing added; skipped: %1").arg(skipped));
        return;
    }

    std::optional<FoundPictures> files = picturesInFiles(dropped.pictures);
    if (!files)
        return;
    FoundPictures pictures = *files;
    for (const QString &folder : dropped.folders) {
        const std::optional<FoundPictures> found = picturesInFolder(folder);
        if (!found)
            return;
        pictures.paths += found->paths;
        pictures.sizes += found->sizes;
        pictures.faults += found->faults;
        pictures.roots += found->roots;
        pictures.refused += found->refused;
        pictures.unreadableFolders += found->unreadableFolders;
    }
    insertMeasuredImages(pictures, skipped);
}

void MainWindow::itemClicked(QTreeWidgetItem *item, int column)
{
    // The pages follow the row made current by the click.
    if (form->previewPane->shows() == PreviewShows::Picture)
        showPreview(item->text(ColPath));
    if (column != ColRotateLeft && column != ColRotateRight)
        return;

    // A set box is cleared and the other left as it is; any other box is set and the other
    // cleared.
    const int otherColumn = column == ColRotateLeft ? ColRotateRight : ColRotateLeft;
    const bool wasSet = item->text(column) == QLatin1String("true");
    const QString clicked = wasSet ? QStringLiteral("false") : QStringLiteral("true");
    const QString other = wasSet ? item->text(otherColumn) : QStringLiteral("false");
    pushListCommand(new SetTurnCommand(listCommandContext(), { item },
        column == ColRotateLeft ? clicked : other, column == ColRotateLeft ? other : clicked));
}
