// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's two ways (the picture, the pages), the display named in the status bar, and the
// list's column widths and share of the width kept between sessions.
#include "mainwindow/mainwindow.h"

#include "items/sortableitem.h"
#include "mainwindow/devicelabel.h"
#include "mainwindow/mainwindowform.h"
#include "mainwindow/previewpane.h"
#include "mainwindow/splithandle.h"
#include "pages/displaygeometry.h"
#include "pictures/picturesource.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// The widths the list's columns start with, but the last visible one (RR), which the list
// stretches to fill its width.
const QList<int> firstColumnWidths = { 300, 100, 30, 30 };

} // namespace

void MainWindow::setPreviewShows(PreviewShows shows)
{
    settings.previewShows = shows;
    form->previewPane->setShows(shows);
    if (shows == PreviewShows::Page) {
        showCurrentPages();
        return;
    }
    // The picture comes back as it was, whatever rows were current meanwhile.
    pagePreviewer->cancel();
    if (previewedPicture.isEmpty())
        form->previewPane->clear();
    else
        showPreview(previewedPicture);
}

void MainWindow::showCurrentPages()
{
    const QTreeWidget *tree = form->treeWidget;
    const QTreeWidgetItem *row = tree->currentItem() ? tree->currentItem() : tree->topLevelItem(0);
    if (!row) {
        pagePreviewer->cancel();
        form->previewPane->clear();
        return;
    }
    const DisplayGeometry display = displayGeometry(settings);
    const QString problem = displayGeometryProblem(display);
    if (!problem.isEmpty()) {
        pagePreviewer->cancel();
        const QString source = row->text(ColPath);
        form->previewPane->showWhyNoPages(problem, QString(), source, pictureName(source));
        return;
    }

    // Where the row's pages stand in the book: counted from the rows' sizes, without decoding.
    PagePreviewer::Request request;
    request.source = pageSourceOf(row);
    request.display = QSize(display.width, display.height);
    request.options = settings.pageOptions;
    QList<PageSource> sources;
    int rowIndex = 0;
    for (int index = 0; index < tree->topLevelItemCount(); ++index) {
        const QTreeWidgetItem *other = tree->topLevelItem(index);
        if (other == row)
            rowIndex = index;
        sources.append(pageSourceOf(other));
    }
    int pages = 0;
    for (const PageRun &run : pageRuns(sources, request.display, settings.pageOptions.treatments)) {
        if (rowIndex >= run.first && rowIndex < run.first + run.count) {
            request.firstPage = pages + 1;
            if (run.strip) {
                request.strip = sources.mid(run.first, run.count);
                request.stripRun = run;
                request.stripRun.first = 0;
                request.inStrip = rowIndex - run.first;
            }
        }
        pages += run.pages;
    }
    request.bookPages = pages;
    if (settings.comicMetadata)
        request.bookFirstPage = pageSourceOf(tree->topLevelItem(0)).path;
    pagePreviewer->request(request);
}

void MainWindow::showPreparedPages(
    const PagePreviewer::Request &request, const PicturePreview &preview)
{
    // The list may have changed while the pages were made; a page of a row no longer listed is
    // not shown (its pages are asked for again when the list changes).
    if (form->previewPane->shows() != PreviewShows::Page)
        return;
    const QString source = request.source.path;
    const QString name = pictureName(source);
    const int first = request.firstPage + preview.firstPage;
    const int total = std::max(request.bookPages, first + int(preview.pages.size()) - 1);
    const int last = first + int(preview.pages.size()) - 1;
    QString caption;
    if (preview.pages.size() <= 1)
        caption = tr("Page %1 of %2").arg(first).arg(total);
    else if (preview.strip)
        caption = tr("Pages %1–%2 of %3").arg(first).arg(last).arg(total);
    else
        caption = tr("Pages %1–%2 of %3 · split").arg(first).arg(last).arg(total);
    if (!preview.readable) {
        form->previewPane->showWhyNoPages(
            tr("Cannot be read: %1").arg(pictureFaultText(preview.fault)), caption, source, name);
        return;
    }
    if (preview.fault != PictureFault::None)
        caption += tr(" · %1").arg(pictureFaultText(preview.fault));
    form->previewPane->showPages(preview.pages, caption, source, name);
}

void MainWindow::updateDeviceLabel()
{
    form->deviceLabel->showDisplay(settings.displayWidth, settings.displayHeight,
        settings.displayDpi, settings.pageOptions.treatments.colour);
}

void MainWindow::applyListLayout()
{
    if (settings.columnWidths.size() == firstColumnWidths.size()) {
        QHeaderView *header = form->treeWidget->header();
        for (int column = 0; column < settings.columnWidths.size(); ++column)
            header->resizeSection(column, settings.columnWidths.at(column));
    }
    if (settings.listPreviewSplit.size() == 2)
        form->splitHandle->setShares(
            settings.listPreviewSplit.constFirst(), settings.listPreviewSplit.constLast());
}

void MainWindow::rememberListLayout()
{
    const QHeaderView *header = form->treeWidget->header();
    QList<int> widths;
    for (int column = 0; column < firstColumnWidths.size(); ++column)
        widths.append(header->sectionSize(column));
    settings.columnWidths = widths == firstColumnWidths ? QList<int>() : widths;
    if (listPreviewSplitMoved)
        settings.listPreviewSplit = { form->treeWidget->width(), form->previewPane->width() };
}
