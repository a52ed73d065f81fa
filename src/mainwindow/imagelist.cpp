// Rows, preview, Open Images, Open Folder, dropped files and row clicks.
#include "mainwindow/mainwindow.h"

#include "core/folderwalk.h"
#include "core/imageloading.h"
#include "core/listsources.h"
#include "core/rotation.h"
#include "items/sortableitem.h"
#include "mainwindow/listcommands.h"
#include "mainwindow/mainwindowform.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPixmap>
#include <QProgressDialog>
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

// Most walks end sooner; a longer one shows a progress dialog with Cancel.
constexpr int progressDialogDelay = 500; // ms

// Runs the walk on a worker thread so that the window stays alive meanwhile. Cancelling gives
// nothing.
std::optional<QStringList> walkWithProgress(
    QWidget *parent, const FolderWalk &walk, const QString &folder, const QStringList &namePatterns)
{
    // Shared with the worker, which may still be finishing its current folder after a Cancel.
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<QStringList> watcher;
    QEventLoop waiting;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([walk, folder, namePatterns, cancelled] {
        return walk(folder, namePatterns, [cancelled] { return !cancelled->load(); });
    }));

    // Until the dialog shows, the window repaints but takes no input.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &waiting, &QEventLoop::quit);
    delay.start(progressDialogDelay);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (watcher.isFinished())
        return watcher.result();

    QProgressDialog progress(
        MainWindow::tr("Searching for images..."), MainWindow::tr("Cancel"), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &waiting, &QEventLoop::quit);
    progress.show();
    waiting.exec();
    if (progress.wasCanceled() || !watcher.isFinished()) {
        cancelled->store(true);
        return std::nullopt;
    }
    return watcher.result();
}

} // namespace

void MainWindow::insertImages(const QStringList &paths, const QString &skipped)
{
    QString message = tr("Inserted images: %1").arg(paths.size());
    if (!skipped.isEmpty())
        message += tr("; skipped: %1").arg(skipped);
    pushListCommand(new InsertRowsCommand(listCommandContext(),
        tr("Insert %n pictures", nullptr, int(paths.size())), message,
        [this, paths] { addRows(paths); }));

    if (const QTreeWidgetItem *first = form->treeWidget->topLevelItem(0))
        showPreview(first->text(ColPath));
}

void MainWindow::addRows(const QStringList &paths)
{
    QTreeWidget *tree = form->treeWidget;

    // Rows are filled before they join the list, and join it together: one model update
    // instead of one per cell.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo file(path);
        const QString absolutePath = file.absoluteFilePath();
        // The header is enough to learn the size; decoding every picture would take far longer.
        const QSize size = imageSize(absolutePath);
        const RotationFlags flags = automaticRotationFlags(size, settings.autoSelect);

        auto *row = new SortableItem(nullptr);
        row->setText(ColFilename, file.fileName());
        row->setText(ColDimension, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        row->setText(ColOrientation, orientationText(size));
        row->setText(ColRotateLeft, flags.rotateLeft);
        row->setText(ColRotateRight, flags.rotateRight);
        row->setText(ColPath, absolutePath);
        rows.append(row);
    }
    tree->addTopLevelItems(rows);
    tree->sortItems(ColFilename, Qt::AscendingOrder);
}

void MainWindow::showPreview(const QString &path)
{
    QLabel *label = form->previewLabel;
    const QSize area = label->size();
    const Qt::TransformationMode mode
        = settings.fastPreview ? Qt::FastTransformation : Qt::SmoothTransformation;
    // A JPEG may be decoded at a reduced size, never below what the label shows.
    const QImage image = loadImage(path, area);
    // An unreadable file gives a null pixmap, which clears the label. A sliver is shown at least
    // one pixel wide; fitted to nothing, it would clear the label as if it could not be read.
    QSize shown = image.size().scaled(area, Qt::KeepAspectRatio);
    if (!area.isEmpty())
        shown = shown.expandedTo(QSize(1, 1));
    label->setPixmap(image.isNull()
            ? QPixmap()
            : QPixmap::fromImage(image.scaled(shown, Qt::IgnoreAspectRatio, mode)));
}

void MainWindow::addImages()
{
    const QString filter = tr("Images (%1)").arg(imageFilter);
    const QStringList files
        = QFileDialog::getOpenFileNames(this, tr("Add images"), settings.lastDirectory, filter);
    if (files.isEmpty())
        return;
    settings.lastDirectory = QFileInfo(files.first()).absolutePath();
    insertImages(files);
}

void MainWindow::addFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Add folder"), settings.lastDirectory, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    settings.lastDirectory = folder;

    if (const std::optional<QStringList> files = picturesInFolder(folder))
        insertImages(*files);
}

QStringList MainWindow::namePatterns() const
{
    return imageFilter.split(QLatin1Char(' '), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

std::optional<QStringList> MainWindow::picturesInFolder(const QString &folder)
{
    return walkWithProgress(
        this, folderWalk ? folderWalk : FolderWalk(walkFolder), folder, namePatterns());
}

// Files and folders dropped on the list are added as Open Images and Open Folder add them, in
// one step; a cancelled folder search adds nothing, as in Open Folder.
void MainWindow::addDroppedUrls(const QList<QUrl> &urls)
{
    const DroppedSources dropped = sortDroppedUrls(urls, namePatterns());
    QStringList pictures = dropped.pictures;
    for (const QString &folder : dropped.folders) {
        const std::optional<QStringList> found = picturesInFolder(folder);
        if (!found)
            return;
        pictures += *found;
    }

    const QString skipped = namesForStatus(dropped.skipped);
    // Only things that are no pictures: the list, and its order, stay as they are.
    if (pictures.isEmpty() && dropped.folders.isEmpty()) {
        if (!skipped.isEmpty())
            form->statusBar->showMessage(tr("Nothing added; skipped: %1").arg(skipped));
        return;
    }
    insertImages(pictures, skipped);
}

void MainWindow::itemClicked(QTreeWidgetItem *item, int column)
{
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
