#ifndef TESTUTILS_H
#define TESTUTILS_H

#include "core/pixelbudget.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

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
