// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "app/translations.h"
#include "items/sortableitem.h"
#include "pictures/imageloading.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>

#include <poppler-qt6.h>

#ifdef Q_OS_UNIX
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TestUtils {

void isolateUserFolders()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/paginor-test-home-XXXXXX"));
    const QByteArray root = QFile::encodeName(home.path());
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    // Test mode puts the standard folders under $HOME/.qttest, whatever the XDG variables say.
    qputenv("HOME", root);
    qputenv("QT_QPA_PLATFORMTHEME", "");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

void setUpTestApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orlventa"));
    setUpImageReading();
    installTranslations();
}

QString writeImage(const QString &dir, const QString &name, const QSize &size, const QColor &color,
    const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!image.save(path, format))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

QString writeMarkedPicture(const QString &dir)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter(&image).fillRect(0, 0, 150, 100, Qt::white);
    const QString path = QDir(dir).filePath(QStringLiteral("marked.png"));
    if (!image.save(path))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // CRC-32 as zlib computes it.
    const QByteArray body = type + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray checksum(4, '\0');
    qToBigEndian<quint32>(~crc, checksum.data());
    return length + body + checksum;
}

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("could not write %s", qPrintable(path));
    return path;
}

namespace {

// The modal widget on top, or else a dialog shown without modality (the progress of a long
// job, which leaves the window free to be closed).
QWidget *shownDialog()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QDialog *>(window))
            return window;
    }
    return nullptr;
}

} // namespace

void onNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = shownDialog()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void onNextModal(const char *className, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QByteArray wanted(className);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, wanted] {
        QWidget *modal = shownDialog();
        if (modal && modal->inherits(wanted.constData())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void answerFileDialog(const QString &folder, const QStringList &names)
{
    onNextModal([folder, names](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->setDirectory(folder);
        if (!names.isEmpty()) {
            QStringList quoted;
            for (const QString &name : names)
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(quoted.join(QLatin1Char(' ')));
        }
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
    });
}

void acceptSaveDialog(QWidget *dialog, const QString &path)
{
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!fileDialog || !nameField) {
        qWarning("not a non-native file dialog");
        dialog->close();
        return;
    }
    nameField->setText(path);
    static_cast<QDialog *>(fileDialog)->accept(); // QFileDialog::accept checks the name
}

bool hasPdfImages()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
}

QString firstImageStorage(const QString &pdf)
{
    QProcess list;
    list.start(QStandardPaths::findExecutable(QStringLiteral("pdfimages")),
        { QStringLiteral("-list"), pdf });
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return QString();
    // Two heading lines, then: page num type width height color comp bpc enc ...
    const QStringList lines
        = QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QStringList columns = lines.value(2).simplified().split(QLatin1Char(' '));
    return columns.size() > 8 ? columns.at(8) + QLatin1Char(' ') + columns.at(7) : QString();
}

QRect darkArea(const QImage &gray, int threshold)
{
    QRect area;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] < threshold)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

double meanGray(const QImage &gray, const QRect &area)
{
    const QRect inside = area & gray.rect();
    if (inside.isEmpty())
        return -1;
    qint64 sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += line[x];
    }
    return double(sum) / (qint64(inside.width()) * inside.height());
}

double meanDifference(const QImage &a, const QImage &b)
{
    const QImage grayA = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage grayB = b.convertToFormat(QImage::Format_Grayscale8);
    if (grayA.size() != grayB.size() || grayA.isNull())
        return -1;
    qint64 sum = 0;
    for (int y = 0; y < grayA.height(); ++y) {
        const uchar *lineA = grayA.constScanLine(y);
        const uchar *lineB = grayB.constScanLine(y);
        for (int x = 0; x < grayA.width(); ++x)
            sum += qAbs(lineA[x] - lineB[x]);
    }
    return double(sum) / (qint64(grayA.width()) * grayA.height());
}

void runFromEventLoop(const std::function<void()> &command)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        command();
        loop.quit();
    });
    loop.exec();
}

void answerMessageBoxes(int count, QStringList *messages)
{
    if (count == 0)
        return;
    onNextModal("QMessageBox", [count, messages](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        *messages << box->text();
        answerMessageBoxes(count - 1, messages);
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->accept();
    });
}

void answerStart(const QString &target, int messageBoxes, QStringList *messages)
{
    onNextModal("QFileDialog", [target, messageBoxes, messages](QWidget *dialog) {
        answerMessageBoxes(messageBoxes, messages);
        acceptSaveDialog(dialog, target);
    });
}

void closeNextModal(QString *className, QString *messageText)
{
    onNextModal([className, messageText](QWidget *modal) {
        *className = QString::fromLatin1(modal->metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *messageText = box->text();
            box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        }
    });
}

HeldPicture::HeldPicture(const QString &path) :
    // Uncompressed and larger than a read buffer, so that a reader that took its header before
    // the file was emptied does not find its pixels afterwards.
    file(writeImage(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), QSize(200, 200),
        Qt::gray, "bmp")),
    hold(PixelBudget::decoding().claim(PixelBudget::decoding().total()))
{ }

HeldPicture::~HeldPicture()
{
    release();
}

bool HeldPicture::isValid() const
{
    return QFileInfo(file).isFile();
}

QString HeldPicture::path() const
{
    return file;
}

void HeldPicture::release()
{
    QFile::resize(file, 0);
    hold.release();
}

WatchedPipe::WatchedPipe(const QString &path, const QByteArray &contents) :
    file(path), contents(contents)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    valid = ::mkfifo(name.constData(), 0600) == 0;
    if (!valid)
        return;
    // Opening to write without waiting succeeds only while a reader has the pipe open, and a
    // reader that opens it waits until then: every reader is seen, and let through.
    watcher = std::thread([this, name] {
        while (!stopping) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                read = true;
                [[maybe_unused]] const ssize_t written
                    = ::write(fd, this->contents.constData(), size_t(this->contents.size()));
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
#endif
}

WatchedPipe::~WatchedPipe()
{
    wasRead();
}

bool WatchedPipe::isValid() const
{
    return valid;
}

bool WatchedPipe::wasRead()
{
    stopping = true;
    if (watcher.joinable())
        watcher.join();
    return read;
}

QString entryKind(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (!info.exists())
        return QStringLiteral("missing");
    if (info.isDir())
        return QStringLiteral("folder");
    return info.isFile() ? QStringLiteral("file") : QStringLiteral("pipe");
}

PlacedEntry placeEntry(const QString &path, const QString &entry, const QByteArray &contents)
{
    PlacedEntry placed;
    const QString linkTo = QStringLiteral("link to ");
    const bool link = entry.startsWith(linkTo);
    const QString kind = link ? entry.mid(linkTo.size()) : entry;
    placed.target = link ? QFileInfo(path).dir().filePath(kind) : path;
    if (kind == QLatin1String("pipe")) {
        placed.pipe = std::make_unique<WatchedPipe>(placed.target, contents);
        if (!placed.pipe->isValid())
            return placed;
    } else if (kind == QLatin1String("folder")) {
        if (!QDir().mkdir(placed.target))
            return placed;
    } else if (kind == QLatin1String("file")) {
        QFile file(placed.target);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return placed;
    }
    placed.valid = !link || QFile::link(placed.target, path);
    return placed;
}

ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const QString &workingDirectory, const QString &shellPrefix, int patience)
{
    QProcess process;
    if (shellPrefix.isEmpty()) {
        process.setProgram(program);
        process.setArguments(arguments);
    } else {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(
            QStringList({ "-c", shellPrefix + "; exec \"$0\" \"$@\"", program }) + arguments);
    }
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    ProgramRun run;
    if (!process.waitForFinished(patience)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    run.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    return run;
}

QList<int> pageCentreGrays(const QString &pdf, double dpi)
{
    QList<int> grays;
    std::unique_ptr<Poppler::Document> document = openPdf(pdf);
    if (!document)
        return grays;
    for (int i = 0; i < document->numPages(); ++i) {
        const QImage page = renderPage(*document, i, dpi);
        grays << qGray(page.pixel(page.width() / 2, page.height() / 2));
    }
    return grays;
}

std::unique_ptr<Poppler::Document> openPdf(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

QImage renderPage(Poppler::Document &document, int index, double dpi)
{
    std::unique_ptr<Poppler::Page> page = document.page(index);
    if (!page)
        return QImage();
    return page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_Grayscale8);
}

void appendRows(QTreeWidget *tree, const QStringList &names)
{
    for (const QString &name : names) {
        auto *row = new SortableItem(tree);
        row->setText(ColFilename, name);
        row->setText(ColPath, QStringLiteral("/pictures/") + name);
    }
}

QStringList listState(const QTreeWidget *tree)
{
    QStringList rows;
    for (int index = 0; index < tree->topLevelItemCount(); ++index) {
        const QTreeWidgetItem *row = tree->topLevelItem(index);
        QStringList cells;
        for (int column = ColFilename; column <= ColPath; ++column)
            cells << row->text(column);
        QString text = cells.join(QLatin1Char('|'));
        if (row->isSelected())
            text += QStringLiteral(" selected");
        if (tree->currentItem() == row)
            text += QStringLiteral(" current");
        rows << text;
    }
    return rows;
}

QString listOrder(const QTreeWidget *tree)
{
    QStringList names;
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        names << tree->topLevelItem(index)->text(ColFilename);
    return names.join(QLatin1Char(' '));
}

} // namespace TestUtils
