// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BOOKOUTPUT_H
#define BOOKOUTPUT_H

#include "pdf/outline.h"
#include "pdf/partsizebound.h"
#include "pdf/pdfstream.h"

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class PartFile;
class QFile;

// The file or files one book is written to, picture by picture. Without a size limit that is the
// target itself; with one, the book is cut between pages into parts "Name (1 of 3).pdf" and so
// on, none larger than the limit (sizes are counted exactly, to the byte) (a page larger than the
// limit alone gets a part of its own). A cut at the start of a bookmarked folder or archive is
// preferred when one lies within the last fifth of a part; the pages near the limit are held back
// until the cut is chosen. Each part gets the bookmarks that reach into it. Everything is written
// into part files beside the target and put in place only by finish(), when all names are known:
// each part's name is checked as the target was (its links followed, then replaceRefusal() and
// the check of setPartCheck()), all before any is put in place, and the parts are put in place as
// one set (PartPlacement), so that a part that cannot be leaves the old files as they were.
class BookOutput
{
public:
    // `outline` counts pictures (as holderOutline() makes it); `maxFileSize` 0 means no limit.
    BookOutput(const QString &target, const QSize &display, double dpi, const DocumentInfo &info,
        const QByteArray &catalogEntries, const QList<OutlineEntry> &outline, qint64 maxFileSize);
    ~BookOutput();
    BookOutput(const BookOutput &) = delete;
    BookOutput &operator=(const BookOutput &) = delete;

    // Why the file a part would replace (its links followed) must be kept; empty when it may be
    // replaced. Asked of every part's file before any is put in place.
    void setPartCheck(std::function<QString(const QString &file)> check);

    bool begin();
    // The pages of the next picture.
    bool appendPicture(const QList<EncodedPage> &pages);
    // Ends the last part and puts every part in place.
    bool finish();

    // Why a call failed, and the file that it failed at when that was a part (its name, as in
    // fileNames()); empty when it was the book as a whole.
    QString errorString() const;
    QString failedFile() const;
    // The files written, in order, once finish() succeeded.
    QStringList fileNames() const;
    int pageCount() const;
    // Pages (counted from 1) that alone are larger than the limit.
    QList<int> oversizedPages() const;

    // The name of part `part` (from 1) of `count`: "Name (2 of 3).pdf" for "Name.pdf".
    static QString partName(const QString &target, int part, int count);

private:
    struct Part;
    // Sums over the held pages, kept as they come so that any number of them is summed at once.
    struct Sums
    {
        qint64 bytes = 0;
        int objects = 0;
        qint64 treeBytes = 0;
    };
    struct Held
    {
        EncodedPage page;
        qint64 size = 0;
        bool chapterStart = false;
        // This page's and those before it, since the first page the sums began with.
        Sums upTo;
        int picture = -1;
        bool firstOfPicture = false;
    };

    bool startPart();
    bool endPart();
    bool place(bool all);
    qint64 sizeWith(qsizetype held, int *objects = nullptr) const;
    bool sizeAtMost(qsizetype held, qint64 limit);
    void measureHeld();
    void hold(Held page);
    // The sums of the first `count` held pages.
    Sums heldSums(qsizetype count) const;
    bool commit(qsizetype count);
    bool fail(const QString &reason);
    bool failAt(const QString &file, const QString &reason);
    bool placeParts();

    const QString target;
    const QSize display;
    const double dpi;
    const DocumentInfo info;
    const QByteArray catalogEntries;
    const QList<OutlineEntry> outline;
    const qint64 maxFileSize;
    // The pictures at which an entry of the outline begins.
    QSet<int> chapterPictures;
    // The first page of each picture so far.
    QList<int> firstPages;
    int pagesGiven = 0;
    int partFirstPage = 0;
    std::deque<Held> held;
    // The sums up to the last page taken from `held`.
    Sums taken;
    PartSizeBound bound;
    std::vector<std::unique_ptr<Part>> parts;
    QStringList written;
    QList<int> oversized;
    QString error;
    QString errorFile;
    std::function<QString(const QString &)> partCheck;
};

#endif
