// Start: writing the list into a PDF.
#include "mainwindow/mainwindow.h"

#include "core/displaygeometry.h"
#include "core/pdfwriter.h"
#include "core/rotation.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindowform.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtConcurrent>

namespace {

// Every row in the list's order, selected or not.
QList<PageSource> pagesOfList(QTreeWidget *tree)
{
    QList<PageSource> pages;
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::All); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        pages.append({ row->text(ColPath),
            turnFromFlags(row->text(ColRotateLeft), row->text(ColRotateRight)) });
    }
    return pages;
}

QString progressText(int done, int total)
{
    return QCoreApplication::translate("MainWindow", "Writing page %1 of %2").arg(done).arg(total);
}

// Writes on a worker thread and keeps the window painting meanwhile, with "page n of N" and
// Cancel in a window-modal dialog.
PdfWriter::Result writeWithProgress(QWidget *parent, PdfWriter &writer,
    const QList<PageSource> &pages, const DisplayGeometry &display, const QString &fileName)
{
    const int total = int(pages.size());
    QProgressDialog progress(progressText(0, total),
        QCoreApplication::translate("MainWindow", "Cancel"), 0, total, parent);
    progress.setWindowTitle(QCoreApplication::translate("MainWindow", "Save PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&writer, &PdfWriter::pageWritten, &progress, [&progress](int done, int all) {
        progress.setLabelText(progressText(done, all));
        progress.setValue(done);
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &writer, &PdfWriter::cancel);
    progress.show();

    QFutureWatcher<PdfWriter::Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(
        [&writer, pages, display, fileName] { return writer.write(pages, display, fileName); }));
    loop.exec();
    // The loop also ends when the application quits: stop the run rather than leave it behind.
    if (!watcher.isFinished()) {
        writer.cancel();
        watcher.waitForFinished();
    }
    return watcher.result();
}

void reportUnreadable(QWidget *parent, const QStringList &files)
{
    constexpr int namesShown = 10;
    QStringList shown;
    for (const QString &file : files.mid(0, namesShown))
        shown << QDir::toNativeSeparators(file);
    QString text
        = QCoreApplication::translate("MainWindow",
              "%n picture(s) could not be read; their pages are blank:", nullptr, int(files.size()))
        + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
    if (files.size() > namesShown)
        text += QLatin1Char('\n')
            + QCoreApplication::translate(
                "MainWindow", "and %n more", nullptr, int(files.size() - namesShown));
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Save PDF"),
        text, QMessageBox::Ok, parent);
    if (files.size() > namesShown) {
        QStringList all;
        for (const QString &file : files)
            all << QDir::toNativeSeparators(file);
        box.setDetailedText(all.join(QLatin1Char('\n')));
    }
    box.exec();
}

} // namespace

void MainWindow::generate()
{
    // Refused before the user picks a file, since no file could be written with them.
    const DisplayGeometry display = displayGeometry(settings);
    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Save PDF"), problem);
        return;
    }

    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save PDF"), settings.lastDirectory, tr("Adobe PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    settings.lastDirectory = QFileInfo(fileName).absolutePath();

    const QList<QAction *> controls = { form->actionMove_Down, form->actionMove_Up, form->actionNew,
        form->actionOpen_Folder, form->actionOpen_Images, form->actionRemove, form->actionStart };
    for (QAction *action : controls)
        action->setEnabled(false);
    form->treeWidget->setDisabled(true);

    PdfWriter writer;
    const PdfWriter::Result result
        = writeWithProgress(this, writer, pagesOfList(form->treeWidget), display, fileName);

    for (QAction *action : controls)
        action->setEnabled(true);
    form->treeWidget->setEnabled(true);

    if (result == PdfWriter::Result::Failed)
        QMessageBox::critical(this, tr("Save PDF"), writer.errorString());
    else if (result == PdfWriter::Result::Written && !writer.unreadableFiles().isEmpty())
        reportUnreadable(this, writer.unreadableFiles());
}
