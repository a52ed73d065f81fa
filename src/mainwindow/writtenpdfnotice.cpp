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

void WrittenPdfNotice::announce(const QString &path, int pages)
{
    const QFileInfo pdf(path);
    pdfPath = pdf.absoluteFilePath();
    message = tr("Wrote %n page(s) to %1 (%2)", nullptr, pages)
                  .arg(pdf.fileName(),
                      QLocale().formattedDataSize(pdf.size(), 1, QLocale::DataSizeSIFormat));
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
