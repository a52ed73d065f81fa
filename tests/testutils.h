#ifndef TESTUTILS_H
#define TESTUTILS_H

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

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

// Writes `bytes` into `dir`/`name` and returns its absolute path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);

// Runs `action` on the next modal widget (a dialog opened by exec() or a static QFileDialog
// call) as soon as it appears. Call it right before the call that opens the dialog.
void onNextModal(std::function<void(QWidget *)> action);

// Opens a PDF with poppler (an independent reader); null when it is not a readable PDF.
std::unique_ptr<Poppler::Document> openPdf(const QString &path);

// Renders page `index` of a PDF at `dpi` as a grayscale image.
QImage renderPage(Poppler::Document &document, int index, double dpi);

} // namespace TestUtils

// Like QTEST_MAIN, but isolated from the user's folders and set up as the application is.
#define PAGINOR_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        TestUtils::isolateUserFolders();                                                       \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                               \
        QApplication app(argc, argv);                                                          \
        TestUtils::setUpTestApplication();                                                     \
        TestObject test;                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&test, argc, argv);                                                \
    }

#endif
