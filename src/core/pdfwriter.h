#ifndef PDFWRITER_H
#define PDFWRITER_H

#include "core/displaygeometry.h"
#include "core/pageoptions.h"
#include "core/pagerenderer.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>

// Writes pages into one PDF of its own making: worker threads decode, fit and encode the
// pictures, one writer appends the encoded pages in order, with a bounded number in flight. The
// target is replaced only when the document is complete; a failed or cancelled run leaves an
// existing file as it was and no partial file behind. Knows nothing of dialogs: problems are
// reported by signal and by errorString().
class PdfWriter : public QObject
{
    Q_OBJECT

public:
    enum class Result { Written, Cancelled, Failed };

    explicit PdfWriter(QObject *parent = nullptr);

    // Worker threads that prepare pages; 0 (the default) uses every core.
    void setThreadCount(int threads);

    // Runs to the end in the calling thread (which may be a worker thread). With no pages the
    // document is one blank page. Pictures that cannot be read give blank pages and are listed
    // in unreadableFiles(); the run still counts as written.
    // A full disk stops the run at the first write that fails.
    Result write(const QList<PageSource> &pages, const DisplayGeometry &display,
        const QString &targetPath, const PageOptions &options = {});

    // May be called from any thread, even before write() starts; the run stops before its next
    // page. A writer once cancelled stays cancelled: use a new one for the next run.
    void cancel();

    QStringList unreadableFiles() const;
    QString errorString() const;

signals:
    // Counts pages, which a picture may give more than one of.
    void pageWritten(int done, int total);
    void failed(const QString &message);

private:
    Result fail(const QString &message);

    int threadCount = 0;
    std::atomic_bool cancelRequested { false };
    QStringList unreadable;
    QString error;
};

#endif
