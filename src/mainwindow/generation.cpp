// SPDX-License-Identifier: GPL-3.0-or-later
// Start: writing the list into a PDF.
#include "mainwindow/mainwindow.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindowform.h"
#include "mainwindow/windowjob.h"
#include "mainwindow/writtenpdfnotice.h"
#include "pages/displaygeometry.h"
#include "pages/rotation.h"
#include "pdf/pdfwriter.h"
#include "pictures/picturefaults.h"
#include "pictures/picturesource.h"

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

#include <algorithm>

namespace {

// Every row in the list's order, selected or not.
QList<PageSource> pagesOfList(QTreeWidget *tree)
{
    QList<PageSource> pages;
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::All); *it; ++it)
        pages.append(pageSourceOf(*it));
    return pages;
}

QString progressText(int done, int total)
{
    return QCoreApplication::translate("MainWindow", "Writing page %1 of %2").arg(done).arg(total);
}

// "chapter01.pdf" for pictures in the folder chapter01 (or the archive chapter01.cbz): a book is
// mostly named after what holds its pages.
QString suggestedPdfName(const QTreeWidget *tree)
{
    QString name;
    if (const QTreeWidgetItem *first = tree->topLevelItem(0)) {
        const QString source = first->text(ColPath);
        const QString file = pictureFile(source);
        const QFileInfo holder(file == source ? QFileInfo(file).path() : file);
        name = holder.isFile() ? holder.completeBaseName() : holder.fileName();
    }
    if (name.isEmpty())
        name = QCoreApplication::translate("MainWindow", "book");
    return name + QStringLiteral(".pdf");
}

// The name of the PDF to write, empty when the user cancelled. A new name typed without an
// extension gets ".pdf"; the name of a file that exists is taken as it is, as picked.
QString askForPdfName(QWidget *parent, const QString &folder, const QString &suggestedName)
{
    QFileDialog dialog(parent, QCoreApplication::translate("MainWindow", "Save PDF"), folder,
        QCoreApplication::translate("MainWindow", "Adobe PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggestedName);
    while (dialog.exec() == QDialog::Accepted) {
        const QString chosen = dialog.selectedFiles().value(0);
        if (!QFileInfo(chosen).suffix().isEmpty() || QFileInfo::exists(chosen))
            return chosen;
        // The dialog asked about the name as typed; the file now meant may exist too.
        const QString pdf = chosen + QStringLiteral(".pdf");
        if (!QFileInfo::exists(pdf)
            || QMessageBox::question(parent, QCoreApplication::translate("MainWindow", "Save PDF"),
                   QCoreApplication::translate(
                       "MainWindow", "%1 already exists.\nDo you want to replace it?")
                       .arg(QFileInfo(pdf).fileName()),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes)
            return pdf;
        dialog.selectFile(QFileInfo(pdf).fileName());
    }
    return QString();
}

// Writes on a worker thread and keeps the window painting meanwhile, with "page n of N" and
// Cancel in a dialog. The dialog blocks nothing: a window blocked by a modal dialog never hears
// that the user wants to close it.
PdfWriter::Result writeWithProgress(QWidget *parent, PdfWriter &writer,
    const QList<PageSource> &pages, const DisplayGeometry &display, const QString &fileName,
    const PageOptions &options)
{
    // Known before the first page is made: the dialog's bar does not grow as it runs.
    const int total = pagesOf(pages, QSize(display.width, display.height), options.treatments);
    QProgressDialog progress(progressText(0, total),
        QCoreApplication::translate("MainWindow", "Cancel"), 0, total, parent);
    progress.setWindowTitle(QCoreApplication::translate("MainWindow", "Save PDF"));
    progress.setWindowModality(Qt::NonModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QObject::connect(&writer, &PdfWriter::pageWritten, &progress, [&progress](int done, int all) {
        progress.setLabelText(progressText(done, all));
        // Changes only when a picture has changed since it was listed or a long strip makes
        // more pages than cut at page height.
        progress.setMaximum(all);
        progress.setValue(done);
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &writer, &PdfWriter::cancel);
    progress.show();

    QFutureWatcher<PdfWriter::Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&writer, pages, display, fileName, options] {
        return writer.write(pages, display, fileName, options);
    }));
    loop.exec();
    // The loop also ends when the application quits: stop the run rather than leave it behind.
    if (!watcher.isFinished()) {
        writer.cancel();
        watcher.waitForFinished();
    }
    return watcher.result();
}

// The report after a run: each picture with what is wrong with it ("empty file"), and, when some
// pages show part of their picture, what each page holds.
void reportUnreadable(QWidget *parent, const QStringList &files, const QList<PictureFault> &faults)
{
    constexpr int namesShown = 10;
    const bool someInPart = std::any_of(faults.cbegin(), faults.cend(), isPartlyReadable);
    QStringList lines;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PictureFault fault = faults.value(i, PictureFault::DamagedPixels);
        QString line = QCoreApplication::translate("MainWindow", "%1: %2")
                           .arg(picturePathForDisplay(files.at(i)), pictureFaultText(fault));
        if (someInPart)
            line += isPartlyReadable(fault)
                ? QCoreApplication::translate("MainWindow", "; its page shows what could be read")
                : QCoreApplication::translate("MainWindow", "; its page is blank");
        lines << line;
    }
    QString text = someInPart
        ? QCoreApplication::translate(
            "MainWindow", "%n picture(s) could not be read whole:", nullptr, int(files.size()))
        : QCoreApplication::translate("MainWindow",
            "%n picture(s) could not be read; their pages are blank:", nullptr, int(files.size()));
    text += QLatin1Char('\n') + lines.mid(0, namesShown).join(QLatin1Char('\n'));
    if (files.size() > namesShown)
        text += QLatin1Char('\n')
            + QCoreApplication::translate(
                "MainWindow", "and %n more", nullptr, int(files.size() - namesShown));
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Save PDF"),
        text, QMessageBox::Ok, parent);
    if (files.size() > namesShown)
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    box.exec();
}

} // namespace

void MainWindow::generate()
{
    // Refused before the user picks a file, since no file could be written with them.
    const DisplayGeometry display = displayGeometry(settings);
    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty()) {
        QMessageBox::warning(
            this, tr("Save PDF"), problem + QLatin1Char(' ') + tr("Change it under Configure."));
        return;
    }

    const QString fileName
        = askForPdfName(this, settings.lastDirectory, suggestedPdfName(form->treeWidget));
    if (fileName.isEmpty())
        return;
    settings.lastDirectory = QFileInfo(fileName).absolutePath();

    const QList<PageSource> pages = pagesOfList(form->treeWidget);
    PdfWriter writer;
    writer.setAuthor(settings.author);
    writer.setMaxFileSize(settings.maxFileSize);
    writer.setSourceBookmarks(settings.sourceBookmarks);
    PdfWriter::ComicMetadataUse comicMetadata;
    comicMetadata.enabled = settings.comicMetadata;
    writer.setComicMetadata(comicMetadata);
    PdfWriter::Result result;
    {
        WindowJob job(currentJob, this, form,
            tr("A PDF is being written. Stop writing it and quit?\n"
               "A file of that name that exists already is left as it was."));
        job.setStop([&writer] { writer.cancel(); });
        result = writeWithProgress(this, writer, pages, display, fileName, settings.pageOptions);
        if (job.closing())
            return;
    }

    if (result == PdfWriter::Result::Failed) {
        QMessageBox::critical(this, tr("Save PDF"), writer.errorString());
    } else if (result == PdfWriter::Result::Written) {
        // The pages written, a split spread two of them; an empty list gives one blank page.
        const QStringList files = writer.writtenFiles();
        const QList<PdfWriter::BookReport> reports = writer.bookReports();
        form->writtenPdfNotice->announce(files.isEmpty() ? fileName : files.constFirst(),
            reports.isEmpty() ? 1 : reports.constFirst().pages, int(files.size()));
        if (!writer.unreadableFiles().isEmpty())
            reportUnreadable(this, writer.unreadableFiles(), writer.unreadableFaults());
    }
}
