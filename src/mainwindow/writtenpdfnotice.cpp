// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/writtenpdfnotice.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QStatusBar>
#include <QUrl>

WrittenPdfNotice::WrittenPdfNotice(QStatusBar *statusBar) :
    QPushButton(statusBar), statusBar(statusBar)
{
    setText(tr("&Open"));
    hide();
    statusBar->addPermanentWidget(this);
    connect(statusBar, &QStatusBar::messageChanged, this, [this](const QString &shown) {
        if (shown != message)
            hide();
    });
    connect(this, &QPushButton::clicked, this, &WrittenPdfNotice::openPdf);
}

void WrittenPdfNotice::announce(const QString &path, int pages, int files)
{
    const QFileInfo pdf(path);
    pdfPath = pdf.absoluteFilePath();
    const QString size = QLocale().formattedDataSize(pdf.size(), 1, QLocale::DataSizeSIFormat);
    // A document cut by size: the button opens its first part.
    message = files > 1
        ? tr("Wrote %n page(s) in %1 parts, the first %2 (%3)", nullptr, pages)
              .arg(files)
              .arg(pdf.fileName(), size)
        : tr("Wrote %n page(s) to %1 (%2)", nullptr, pages).arg(pdf.fileName(), size);
    statusBar->showMessage(message);
    setToolTip(tr("Open %1 in the desktop's PDF viewer").arg(pdf.fileName()));
    setAccessibleName(tr("Open %1").arg(pdf.fileName()));
    show();
}

void WrittenPdfNotice::openPdf()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pdfPath)))
        statusBar->showMessage(
            tr("No application was found to open %1").arg(QFileInfo(pdfPath).fileName()));
}
