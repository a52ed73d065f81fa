// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PDFREADING_H
#define PDFREADING_H

#include "pictures/pixelbudget.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// The pages of existing PDFs as pictures, drawn by poppler at the size they are needed: never at
// full size, so that a 12,000-point page does not exist in memory as pixels. Poppler has no time
// limit of its own; every call here runs under one (TimeLimit), so that a page that takes too
// long, or a file that hangs poppler, costs that page and never the run.

// Why a PDF, or one of its pages, is not read.
enum class PdfProblem {
    None,
    Damaged, // not a PDF poppler reads, or (for a page) poppler reported errors drawing it
    Encrypted, // it needs a password to be opened
    TooManyPages, // more pages than any book has (maxPdfPages)
    TooSlow, // poppler took longer than the time limit
};

constexpr int maxPdfPages = 10000;

// The reason, for the user: "it is protected by a password".
QString pdfProblemText(PdfProblem problem);

// `*.pdf`: taken when picked by name or dropped, never found by a folder search (a folder of
// pictures often holds the books made from them).
QString pdfFilePatterns();
bool isPdfFileName(const QString &fileName);

// A PDF page has no pixels of its own; as a picture it is this many pixels an inch, the
// resolution of most scans, in its size and in the list's Dimension column.
constexpr double pdfPagePixelsPerInch = 300.0;

struct PdfListing
{
    // The size of each page as a picture (pdfPagePixelsPerInch), turned as the page says.
    QList<QSize> pageSizes;
    PdfProblem problem = PdfProblem::None;
};

// Opens the PDF and measures its pages; draws nothing.
PdfListing listPdf(const QString &path);

// The size of page `page` (from 1) as a picture; QSize(0, 0) when it cannot be read.
QSize pdfPageSize(const QString &path, int page);

// Draws page `page` (from 1) at the size that fits `box`, never larger. `fullSize` receives the
// page's size as a picture. With `claim`, the memory the drawing takes is claimed from
// PixelBudget::decoding() first and held until the caller is done with the pixels. A page that
// cannot be drawn gives a null image, with the reason in `problem` when given.
QImage renderPdfPage(const QString &path, int page, const QSize &box, QSize *fullSize,
    PixelBudget::Claim *claim = nullptr, PdfProblem *problem = nullptr);

// A bookmark of a PDF: its title, the page it leads to (from 1; 0 when it leads to none in the
// document) and the bookmarks nested in it.
struct PdfBookmark
{
    QString title;
    int page = 0;
    QList<PdfBookmark> children;
};

// The PDF's outline; empty when it has none or cannot be read.
QList<PdfBookmark> readPdfBookmarks(const QString &path);

// How long poppler may take over one file or page, in milliseconds: 30 s unless set (tests set
// less). Call before any thread reads a PDF.
void setPdfTimeLimit(int milliseconds);
int pdfTimeLimit();

// While a session lives, documents are kept open between pages, so that the pages of one PDF
// do not each parse its file again; without one, every call opens the file afresh.
class PdfReadingSession
{
public:
    PdfReadingSession();
    ~PdfReadingSession();
    PdfReadingSession(const PdfReadingSession &) = delete;
    PdfReadingSession &operator=(const PdfReadingSession &) = delete;
};

#endif
