// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WRITTENPDFNOTICE_H
#define WRITTENPDFNOTICE_H

#include <QPushButton>

class QStatusBar;

// After a run, "Wrote 120 pages to book.pdf (14.2 MB)" in the status bar, and this button
// beside it, which opens the PDF in the desktop's viewer. The button goes with the message.
class WrittenPdfNotice : public QPushButton
{
    Q_OBJECT

public:
    explicit WrittenPdfNotice(QStatusBar *statusBar);

    void announce(const QString &pdfPath, int pages, int files = 1);

private:
    void openPdf();

    QStatusBar *statusBar;
    QString pdfPath;
    QString message;
};

#endif
