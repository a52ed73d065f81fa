// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTUTILS_H
#define TESTUTILS_H

#include "pictures/pixelbudget.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTreeWidget;

namespace Poppler {
class Document;
}

namespace TestUtils {

// Points the user's configuration, data and cache folders at a temporary folder for the whole
// process, so that nothing a test does (Qt's file dialogs keep their own state) reaches the
// real user's files. Runs before the application object exists.
void isolateUserFolders();

// The application's identity and the process-wide settings every test expects.
void setUpTestApplication();

// Writes a picture of `size` filled with `color` into `dir`/`name` (format from the suffix,
// or `format` when given) and returns its absolute path.
QString writeImage(const QString &dir, const QString &name, const QSize &size,
    const QColor &color = Qt::gray, const char *format = nullptr);

// A 300 x 200 picture, black with a white top-left quarter: where the quarter ends up on a page
// tells which way the picture was turned. Written as `dir`/marked.png.
QString writeMarkedPicture(const QString &dir);

// `image` as the bytes of a PNG file, such as an archive holds.
QByteArray pngBytes(const QImage &image);

// A PNG chunk: its length, `type`, `data` and the checksum over both.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// Writes `bytes` into `dir`/`name` and returns its absolute path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);

// Runs `action` on the next modal widget (a dialog opened by exec() or a static QFileDialog
// call) as soon as it appears, or on a dialog shown without modality (the progress of a long
// job) when no modal widget is up. Call it right before the call that opens the dialog.
void onNextModal(std::function<void(QWidget *)> action);

// Like onNextModal, but waits for a dialog that inherits `className` and lets any other (a
// progress dialog on the way) pass.
void onNextModal(const char *className, std::function<void(QWidget *)> action);

// Answers the next file dialog: picks `names` in `folder` (Open Images) or, with no names,
// `folder` itself (Open Folder). Any other modal widget is closed.
void answerFileDialog(const QString &folder, const QStringList &names = {});

// Types `path` into an open (non-native) save dialog and accepts it, as a user would; the
// dialog's own check of the name is not bypassed.
void acceptSaveDialog(QWidget *dialog, const QString &path);

// Runs `command` from the event loop, as a menu or a key would, and returns once it has: an
// object it deletes later is gone only when control is back in the loop, as in the application.
void runFromEventLoop(const std::function<void()> &command);

// Answers the next `count` message boxes with their default (Yes to a question), noting their
// texts in `messages`.
void answerMessageBoxes(int count, QStringList *messages);

// Answers Start as a user would: the save dialog with `target`, then `messageBoxes` message boxes
// (their texts in `messages`).
void answerStart(const QString &target, int messageBoxes, QStringList *messages);

// Records the class of the next modal widget and, for a message box, its text; then accepts the
// message box or rejects any other dialog.
void closeNextModal(QString *className, QString *messageText);

// A picture file whose page keeps a PDF run waiting until release(): while it lives, it holds
// the whole memory that page preparation decodes within, so that no page gets through (a named
// pipe would no longer do: pictures that are not regular files are refused at once). release()
// empties the file, so that it is read as unreadable, and gives the memory back.
class HeldPicture
{
public:
    explicit HeldPicture(const QString &path);
    ~HeldPicture();
    HeldPicture(const HeldPicture &) = delete;
    HeldPicture &operator=(const HeldPicture &) = delete;

    bool isValid() const;
    QString path() const;
    void release();

private:
    QString file;
    PixelBudget::Claim hold;
};

// A named pipe that notices whether anything opens it to read, and never keeps such a reader
// waiting: whoever opens it is handed `contents` and the end of the pipe at once. Nothing has to
// open it, so a test learns that a pipe was left alone without waiting for anything. Unix only:
// elsewhere isValid() is false.
class WatchedPipe
{
public:
    WatchedPipe(const QString &path, const QByteArray &contents);
    ~WatchedPipe();
    WatchedPipe(const WatchedPipe &) = delete;
    WatchedPipe &operator=(const WatchedPipe &) = delete;

    bool isValid() const;
    // Stops watching; true when anything opened the pipe to read meanwhile.
    bool wasRead();

private:
    QString file;
    QByteArray contents;
    bool valid = false;
    std::atomic_bool stopping { false };
    std::atomic_bool read { false };
    std::thread watcher;
};

// Something standing at `path` where a file is expected: "file" or "pipe" (a WatchedPipe),
// both handing out `contents`, "folder", "missing", or "link to X", a link to X (one of those,
// or "nothing") made beside `path` under the name X. `path` must not exist yet.
struct PlacedEntry
{
    bool valid = false; // false when it could not be made (no named pipes here)
    QString target; // the file, folder or pipe itself: `path`, or what the link names
    std::unique_ptr<WatchedPipe> pipe;
};
PlacedEntry placeEntry(const QString &path, const QString &entry, const QByteArray &contents);

// What stands at a path, without following a link: "file", "folder", "pipe" (or any other
// special file), "link to X" (X as the link names it) or "missing".
QString entryKind(const QString &path);

// What a finished command-line run left: exit code (-1 when it crashed or hung), its output.
struct ProgramRun
{
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

// Runs `program` with `arguments` to its end. `shellPrefix`, when given, runs before it in a
// shell (to set limits or the umask). A run that takes longer than `patience` (ms) counts as
// hung and is killed.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const QString &workingDirectory = QString(), const QString &shellPrefix = QString(),
    int patience = 120000);

// The gray level at the middle of every page of a PDF, rendered at `dpi`.
QList<int> pageCentreGrays(const QString &pdf, double dpi);

// Opens a PDF with poppler (an independent reader); null when it is not a readable PDF.
std::unique_ptr<Poppler::Document> openPdf(const QString &path);

// Renders page `index` of a PDF at `dpi` as a grayscale image.
QImage renderPage(Poppler::Document &document, int index, double dpi);

// How the first picture of a PDF is stored, as poppler's `pdfimages -list` tells it: "jpeg 8",
// "image 4" (the encoding, then the bits per component). Empty when pdfimages is missing
// (hasPdfImages()) or lists no picture.
bool hasPdfImages();
QString firstImageStorage(const QString &pdf);

// The smallest rectangle holding every pixel darker than `threshold` of a grayscale image;
// empty when there is none.
QRect darkArea(const QImage &gray, int threshold = 128);

// The mean gray level of `area` of a grayscale image.
double meanGray(const QImage &gray, const QRect &area);

// How far two pictures of one size lie apart, as the mean of their pixels' differences in gray
// levels; -1 when their sizes differ.
double meanDifference(const QImage &a, const QImage &b);

// Rows of the picture list with their own names (and paths under /pictures/), appended
// directly: a fixture, not a change the window could take back.
void appendRows(QTreeWidget *tree, const QStringList &names);

// The whole picture list as one comparable value: each row as its cells joined by "|", marked
// " selected" and " current" where it is.
QStringList listState(const QTreeWidget *tree);

// The rows' names in list order, joined by spaces.
QString listOrder(const QTreeWidget *tree);

} // namespace TestUtils

// Like QTEST_MAIN, but isolated from the user's folders and set up as the application is.
#define PAGINOR_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestUtils::isolateUserFolders();                                                           \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                   \
        QApplication app(argc, argv);                                                              \
        TestUtils::setUpTestApplication();                                                         \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#endif
