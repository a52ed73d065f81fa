// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivefixtures.h"
#include "pdffixtures.h"
#include "taggedphoto.h"
#include "testutils.h"

#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/folderwalk.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <atomic>

// Rows made from picture files, their order, the preview, and the Open Images and Open Folder
// commands driven through their real dialogs.
class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowHoldsNameSizeOrientationAndPath();
    void automaticRotation_data();
    void automaticRotation();
    void taggedPhotosStandUpright_data();
    void taggedPhotosStandUpright();
    void nameOrder_data();
    void nameOrder();
    void newPicturesPutHandMadeOrderBack();
    void sameFileTwiceGivesTwoRows();
    void unreadableFileGetsAnEmptyRow();
    void statusMessageCountsAndFirstRowPreview();

    void preview_data();
    void preview();
    void previewQuality_data();
    void previewQuality();

    void openImages();
    void openFolder();
    void openFolderOnEmptyFolder();
    void cancelledDialogsChangeNothing();
    void dialogsStartInTheLastFolderUsed();
    void longWalkShowsProgressAndCancelAddsNothing();
    void longWalkFinishingUnderProgressAddsRows();
    void pickedFilesAreReadWithProgressAndCancel_data();
    void pickedFilesAreReadWithProgressAndCancel();

private:
    QString path(const QString &relativePath) const
    {
        return sandbox->filePath(relativePath);
    }
    QString picture(const QString &relativePath, const QSize &size) const;
    QStringList columnOf(int column) const;
    QStringList relativePaths() const;

    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<MainWindow> window;
    QTreeWidget *tree = nullptr;
    QLabel *previewLabel = nullptr;
    QStatusBar *statusBar = nullptr;
};

void TestImageList::init()
{
    sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox->isValid());
    window = std::make_unique<MainWindow>(path("config.ini"));
    tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    previewLabel = window->findChild<QLabel *>(QStringLiteral("previewLabel"));
    statusBar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    QVERIFY(tree && previewLabel && statusBar);
    previewLabel->setFixedSize(400, 300);
}

void TestImageList::cleanup()
{
    window.reset();
    sandbox.reset();
}

QString TestImageList::picture(const QString &relativePath, const QSize &size) const
{
    const QFileInfo file(path(relativePath));
    QDir().mkpath(file.path());
    return TestUtils::writeImage(file.path(), file.fileName(), size);
}

QStringList TestImageList::columnOf(int column) const
{
    QStringList texts;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        texts << tree->topLevelItem(row)->text(column);
    return texts;
}

QStringList TestImageList::relativePaths() const
{
    QStringList paths;
    const QDir root(sandbox->path());
    for (const QString &absolute : columnOf(ColPath))
        paths << root.relativeFilePath(absolute);
    return paths;
}

void TestImageList::rowHoldsNameSizeOrientationAndPath()
{
    const QString wide = picture("pics/wide.png", QSize(800, 600));
    window->insertImages({ wide });

    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *row = tree->topLevelItem(0);
    QVERIFY(dynamic_cast<SortableItem *>(row));
    QCOMPARE(row->type(), int(QTreeWidgetItem::Type));
    QCOMPARE(row->flags(), QTreeWidgetItem().flags());
    QCOMPARE(row->childCount(), 0);
    const QStringList texts
        = { row->text(0), row->text(1), row->text(2), row->text(3), row->text(4), row->text(5) };
    QCOMPARE(texts, QStringList({ "wide.png", "800x600", "H", "", "", wide }));
}

void TestImageList::automaticRotation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("rotateLeft");
    QTest::addColumn<QString>("rotateRight");

    QTest::newRow("wide, left") << QSize(800, 600) << int(RotateLeft) << "H"
                                << "true"
                                << "false";
    QTest::newRow("wide, right") << QSize(800, 600) << int(RotateRight) << "H"
                                 << "false"
                                 << "true";
    QTest::newRow("wide, none") << QSize(800, 600) << int(NoRotation) << "H"
                                << ""
                                << "";
    QTest::newRow("tall, left") << QSize(600, 800) << int(RotateLeft) << "V"
                                << ""
                                << "";
    QTest::newRow("square, right") << QSize(600, 600) << int(RotateRight) << "H"
                                   << "false"
                                   << "true";
}

void TestImageList::automaticRotation()
{
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(QString, orientation);
    QFETCH(QString, rotateLeft);
    QFETCH(QString, rotateRight);

    window->settings.autoSelect = AutoSelectMode(mode);
    window->insertImages({ picture("p.png", size) });
    QTreeWidgetItem *row = tree->topLevelItem(0);
    QCOMPARE(row->text(ColDimension), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    QCOMPARE(row->text(ColOrientation), orientation);
    QCOMPARE(row->text(ColRotateLeft), rotateLeft);
    QCOMPARE(row->text(ColRotateRight), rotateRight);
}

void TestImageList::taggedPhotosStandUpright_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("rotateLeft");

    // Stored 400 x 300 in every row; the rule marks the rows that show as landscape.
    QTest::newRow("untagged") << 0 << QSize(400, 300) << "400x300"
                              << "H"
                              << "true";
    QTest::newRow("3: upside down") << 3 << QSize(400, 300) << "400x300"
                                    << "H"
                                    << "true";
    QTest::newRow("6: turn clockwise") << 6 << QSize(300, 400) << "300x400"
                                       << "V"
                                       << "";
    QTest::newRow("8: turn counter-clockwise") << 8 << QSize(300, 400) << "300x400"
                                               << "V"
                                               << "";
}

void TestImageList::taggedPhotosStandUpright()
{
    QFETCH(int, tag);
    QFETCH(QSize, shown);
    QFETCH(QString, dimension);
    QFETCH(QString, orientation);
    QFETCH(QString, rotateLeft);

    window->settings.autoSelect = RotateLeft;
    const QString photo = TestUtils::writeTaggedJpeg(
        sandbox->path(), QStringLiteral("photo.jpg"), TestUtils::markedPicture(shown), tag);
    window->insertImages({ photo });
    const QTreeWidgetItem *row = tree->topLevelItem(0);
    QCOMPARE(row->text(ColDimension), dimension);
    QCOMPARE(row->text(ColOrientation), orientation);
    QCOMPARE(row->text(ColRotateLeft), rotateLeft);

    const QPixmap pixmap = previewLabel->pixmap();
    QCOMPARE(pixmap.size(), shown.scaled(previewLabel->size(), Qt::KeepAspectRatio));
    QCOMPARE(TestUtils::lightQuarter(pixmap.toImage()), QStringLiteral("top-left"));
}

void TestImageList::nameOrder_data()
{
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("case ignored") << QStringList { "C.png", "b.png" }
                                  << QStringList { "b.png", "C.png" };
    QTest::newRow("digits not numbers")
        << QStringList { "9.png", "10.png" } << QStringList { "10.png", "9.png" };
    QTest::newRow("underscore after letters")
        << QStringList { "_a.png", "z.png" } << QStringList { "z.png", "_a.png" };
    QTest::newRow("code units, not locale")
        << QStringList { "\u00e9.png", "f.png" } << QStringList { "f.png", "\u00e9.png" };
    QTest::newRow("equal names keep order")
        << QStringList { "one/a.png", "two/A.png" } << QStringList { "one/a.png", "two/A.png" };
    QTest::newRow("equal names keep order, reversed")
        << QStringList { "two/A.png", "one/a.png" } << QStringList { "two/A.png", "one/a.png" };
}

void TestImageList::nameOrder()
{
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, listed);

    QStringList paths;
    for (const QString &name : inserted)
        paths << picture(name, QSize(4, 3));
    window->insertImages(paths);
    QCOMPARE(relativePaths(), listed);
}

void TestImageList::newPicturesPutHandMadeOrderBack()
{
    window->insertImages({ picture("a.png", QSize(4, 3)), picture("b.png", QSize(4, 3)),
        picture("c.png", QSize(4, 3)) });
    // As Move Up would leave it: c first, with a flag set by a click.
    QTreeWidgetItem *c = tree->takeTopLevelItem(2);
    tree->insertTopLevelItem(0, c);
    c->setText(ColRotateLeft, QStringLiteral("true"));
    c->setText(ColRotateRight, QStringLiteral("false"));
    QCOMPARE(columnOf(ColFilename), QStringList({ "c.png", "a.png", "b.png" }));

    window->insertImages({ picture("d.png", QSize(4, 3)) });
    QCOMPARE(columnOf(ColFilename), QStringList({ "a.png", "b.png", "c.png", "d.png" }));
    QCOMPARE(tree->topLevelItem(2), c);
    QCOMPARE(c->text(ColRotateLeft), QStringLiteral("true"));
}

void TestImageList::sameFileTwiceGivesTwoRows()
{
    const QString file = picture("twice.png", QSize(4, 3));
    window->insertImages({ file, file });
    window->insertImages({ file });
    QCOMPARE(tree->topLevelItemCount(), 3);
    for (int column = 0; column < tree->columnCount(); ++column)
        QCOMPARE(columnOf(column), QStringList(3, tree->topLevelItem(0)->text(column)));
}

void TestImageList::unreadableFileGetsAnEmptyRow()
{
    window->showPreview(picture("real.png", QSize(40, 30)));
    QVERIFY(!previewLabel->pixmap().isNull());

    window->settings.autoSelect = RotateLeft;
    const QString text = TestUtils::writeFile(sandbox->path(), "x.png", "just some text\n");
    window->insertImages({ text, path("missing.png") });

    QCOMPARE(columnOf(ColDimension), QStringList({ "0x0", "0x0" }));
    QCOMPARE(columnOf(ColOrientation), QStringList({ "H", "H" }));
    QCOMPARE(columnOf(ColRotateLeft), QStringList({ "true", "true" }));
    QCOMPARE(columnOf(ColRotateRight), QStringList({ "false", "false" }));
    QVERIFY(previewLabel->pixmap().isNull());
}

void TestImageList::statusMessageCountsAndFirstRowPreview()
{
    window->insertImages({});
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Inserted images: 0 | Total images: 0"));
    QVERIFY(previewLabel->pixmap().isNull());

    QStringList five;
    for (const char *name : { "b.png", "c.png", "d.png", "e.png", "f.png" })
        five << picture(name, QSize(20, 40));
    window->insertImages(five);
    QCOMPARE(previewLabel->pixmap().size(), QSize(150, 300));

    // The new a.png sorts first, so it is the one previewed.
    window->insertImages({ picture("z.png", QSize(20, 40)), picture("a.png", QSize(100, 50)),
        picture("y.png", QSize(20, 40)) });
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Inserted images: 3 | Total images: 8"));
    QCOMPARE(previewLabel->pixmap().size(), QSize(400, 200));
}

void TestImageList::preview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("wide, enlarged") << "wide.png" << QSize(100, 50) << QSize(400, 200);
    QTest::newRow("tall, enlarged") << "tall.png" << QSize(300, 600) << QSize(150, 300);
    QTest::newRow("photo, reduced") << "photo.jpg" << QSize(3200, 1600) << QSize(400, 200);
    QTest::newRow("photo, exact fit") << "fit.jpg" << QSize(800, 600) << QSize(400, 300);
    QTest::newRow("@2x name") << "page@2x.png" << QSize(100, 50) << QSize(400, 200);
}

void TestImageList::preview()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);

    window->showPreview(picture(name, size));
    const QPixmap pixmap = previewLabel->pixmap();
    QCOMPARE(pixmap.size(), shown);
    // Drawn at its own size, whatever the file name says.
    QCOMPARE(pixmap.devicePixelRatio(), 1.0);
}

void TestImageList::previewQuality_data()
{
    QTest::addColumn<bool>("fast");
    QTest::newRow("fast") << true;
    QTest::newRow("smooth") << false;
}

void TestImageList::previewQuality()
{
    QFETCH(bool, fast);

    // Two pixels, black and white: enlarging them fast keeps the two colours, smoothly it
    // blends them.
    QImage pair(2, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, qRgb(0, 0, 0));
    pair.setPixel(1, 0, qRgb(255, 255, 255));
    QVERIFY(pair.save(path("pair.png")));

    window->settings.fastPreview = fast;
    window->showPreview(path("pair.png"));
    const QImage shown = previewLabel->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(400, 200));
    bool blended = false;
    for (int x = 0; x < shown.width(); ++x) {
        const int gray = qGray(shown.pixel(x, 100));
        blended = blended || (gray > 10 && gray < 245);
    }
    QCOMPARE(blended, !fast);
}

void TestImageList::openImages()
{
    picture("pics/c.png", QSize(4, 3));
    picture("pics/a.png", QSize(4, 3));
    picture("pics/b.png", QSize(4, 3));
    window->settings.lastDirectory = sandbox->path();

    QString title, startFolder;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    TestUtils::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        title = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->setDirectory(path("pics"));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"c.png\" \"a.png\" \"b.png\""));
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
    });
    window->addImages();

    QCOMPARE(title, QStringLiteral("Add images"));
    QCOMPARE(startFolder, sandbox->path());
    QCOMPARE(filters,
        QStringList({ "Images, comic archives and PDFs (*.png *.jpg *.jpeg *.gif *.bmp *.tiff "
                      "*.tif *.webp *.cbz *.cbr *.cb7 *.cbt *.zip *.rar *.7z *.tar *.pdf)" }));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(relativePaths(), QStringList({ "pics/a.png", "pics/b.png", "pics/c.png" }));
    QCOMPARE(window->settings.lastDirectory, path("pics"));
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Inserted images: 3 | Total images: 3"));
}

namespace {

// Answers the next folder dialog with `folder`, noting where it started; `nextModal` then
// handles whatever modal widget comes next.
void chooseFolder(const QString &folder, QString *startFolder = nullptr,
    const std::function<void(QWidget *)> &nextModal = {})
{
    TestUtils::onNextModal([folder, startFolder, nextModal](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || dialog->windowTitle() != QLatin1String("Add folder")
            || dialog->fileMode() != QFileDialog::Directory
            || !dialog->testOption(QFileDialog::ShowDirsOnly)) {
            modal->close();
            return;
        }
        if (startFolder)
            *startFolder = dialog->directory().absolutePath();
        dialog->setDirectory(folder);
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
        if (nextModal)
            TestUtils::onNextModal(nextModal);
    });
}

} // namespace

void TestImageList::openFolder()
{
    picture("root/1.png", QSize(4, 3));
    picture("root/sub/2.JPG", QSize(4, 3));
    picture("root/.hidden/3.png", QSize(4, 3));
    picture("root/scan.tif", QSize(4, 3));
    picture("root/scan.tiff", QSize(4, 3));
    TestUtils::writeFile(path("root"), "notes.txt", "not a picture");
    picture("root/holiday.png/4.png", QSize(4, 3));
    QVERIFY(QDir(sandbox->path()).mkpath("root/empty"));

    chooseFolder(path("root"));
    window->addFolder();

    QCOMPARE(relativePaths(),
        QStringList({ "root/1.png", "root/sub/2.JPG", "root/holiday.png/4.png", "root/scan.tif",
            "root/scan.tiff" }));
    // Sizes read during the search, off the GUI thread, are those of the pictures.
    QCOMPARE(columnOf(ColDimension), QStringList(5, QStringLiteral("4x3")));
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Inserted images: 5 | Total images: 5"));
    QCOMPARE(window->settings.lastDirectory, path("root"));
}

void TestImageList::openFolderOnEmptyFolder()
{
    QVERIFY(QDir(sandbox->path()).mkpath("nothing/here"));
    chooseFolder(path("nothing"));
    window->addFolder();
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(statusBar->currentMessage(), QStringLiteral("Inserted images: 0 | Total images: 0"));
    QVERIFY(previewLabel->pixmap().isNull());
    QCOMPARE(window->settings.lastDirectory, path("nothing"));
}

void TestImageList::cancelledDialogsChangeNothing()
{
    window->insertImages({ picture("kept.png", QSize(40, 30)) });
    const QString message = statusBar->currentMessage();
    const qint64 shown = previewLabel->pixmap().cacheKey();
    window->settings.lastDirectory = sandbox->path();

    for (void (MainWindow::*command)() : { &MainWindow::addImages, &MainWindow::addFolder }) {
        bool asked = false;
        TestUtils::onNextModal([&asked](QWidget *modal) {
            asked = qobject_cast<QFileDialog *>(modal);
            modal->close();
        });
        (window.get()->*command)();
        QVERIFY(asked);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(statusBar->currentMessage(), message);
        QCOMPARE(previewLabel->pixmap().cacheKey(), shown);
        QCOMPARE(window->settings.lastDirectory, sandbox->path());
    }
}

void TestImageList::dialogsStartInTheLastFolderUsed()
{
    picture("first/a.png", QSize(4, 3));
    QVERIFY(QDir(sandbox->path()).mkpath("second"));
    window->settings.lastDirectory = sandbox->path();

    TestUtils::onNextModal([this](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->setDirectory(path("first"));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("a.png"));
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
    });
    window->addImages();
    QCOMPARE(tree->topLevelItemCount(), 1);

    QString folderDialogStart;
    chooseFolder(path("second"), &folderDialogStart);
    window->addFolder();
    QCOMPARE(folderDialogStart, path("first"));

    QString imagesDialogStart;
    TestUtils::onNextModal([&imagesDialogStart](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            imagesDialogStart = dialog->directory().absolutePath();
        modal->close();
    });
    window->addImages();
    QCOMPARE(imagesDialogStart, path("second"));
}

void TestImageList::longWalkShowsProgressAndCancelAddsNothing()
{
    window->insertImages({ picture("kept.png", QSize(40, 30)) });
    const QString message = statusBar->currentMessage();
    const qint64 shown = previewLabel->pixmap().cacheKey();
    const QString extra = picture("walked/extra.png", QSize(4, 3));

    // A walk that lasts until it is told to stop.
    window->folderWalk
        = [extra](const QString &, const QStringList &, const std::function<bool()> &keepGoing) {
              while (keepGoing())
                  QThread::msleep(5);
              return QStringList { extra };
          };
    QString progressText;
    chooseFolder(path("walked"), nullptr, [&progressText](QWidget *modal) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            progressText = progress->labelText();
            if (auto *cancel = progress->findChild<QPushButton *>())
                cancel->click();
        }
        modal->close(); // in case Cancel was not found
    });
    window->addFolder();

    QCOMPARE(progressText, QStringLiteral("Searching for images..."));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(statusBar->currentMessage(), message);
    QCOMPARE(previewLabel->pixmap().cacheKey(), shown);
    QCOMPARE(window->settings.lastDirectory, path("walked"));
}

void TestImageList::longWalkFinishingUnderProgressAddsRows()
{
    picture("walked/1.png", QSize(4, 3));
    picture("walked/sub/2.png", QSize(4, 3));

    // The real walk, held back until the progress dialog is up.
    std::atomic_bool release { false };
    window->folderWalk = [&release](const QString &root, const QStringList &patterns,
                             const std::function<bool()> &keepGoing) {
        while (!release && keepGoing())
            QThread::msleep(5);
        return walkFolder(root, patterns, keepGoing);
    };
    bool progressShown = false;
    chooseFolder(path("walked"), nullptr, [&](QWidget *modal) {
        progressShown = qobject_cast<QProgressDialog *>(modal);
        release = true;
    });
    window->addFolder();

    QVERIFY(progressShown);
    QCOMPARE(relativePaths(), QStringList({ "walked/1.png", "walked/sub/2.png" }));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestImageList::pickedFilesAreReadWithProgressAndCancel_data()
{
    QTest::addColumn<QString>("file"); // picked with Open Images, or dropped
    QTest::addColumn<bool>("dropped");

    QTest::newRow("archive picked") << "book.cbz" << false;
    QTest::newRow("solid 7z picked") << "book.cb7" << false;
    QTest::newRow("PDF picked") << "book.pdf" << false;
    QTest::newRow("picture picked") << "page.png" << false;
    QTest::newRow("archive dropped") << "book.cbz" << true;
    QTest::newRow("PDF dropped") << "book.pdf" << true;
}

// An archive may take long to read (a solid 7z is decompressed through to list it), a hostile
// one far longer: what is picked by name is read on the worker, as a folder search is, and the
// window answers meanwhile, with its progress and Cancel.
void TestImageList::pickedFilesAreReadWithProgressAndCancel()
{
    QFETCH(QString, file);
    QFETCH(bool, dropped);

    window->insertImages({ picture("kept.png", QSize(40, 30)) });
    const QString message = statusBar->currentMessage();
    const QString picked = path("picked/" + file);
    QVERIFY(QDir().mkpath(path("picked")));
    using namespace ArchiveFixtures;
    if (file.endsWith(QLatin1String(".pdf"))) {
        TestUtils::writeFile(path("picked"), file,
            PdfFixtures::pdf({ { QSizeF(200, 300), PdfFixtures::blackRect(0, 0, 100, 100) } }));
    } else if (file.endsWith(QLatin1String(".png"))) {
        picture("picked/" + file, QSize(4, 3));
    } else {
        QVERIFY(writeArchive(picked, file.endsWith(QLatin1String("7")) ? Kind::SevenZip : Kind::Zip,
            { grayPicture("001.png", 20), grayPicture("002.png", 40) }));
    }

    // A reading that lasts until it is told to stop.
    std::atomic<QThread *> readOn { nullptr };
    window->pictureMeasuring
        = [&readOn](const QStringList &, const std::function<bool()> &keepGoing) {
              readOn = QThread::currentThread();
              while (keepGoing())
                  QThread::msleep(5);
              return FoundPictures();
          };
    QString progressText;
    const auto cancel = [&progressText](QWidget *modal) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            progressText = progress->labelText();
            if (auto *button = progress->findChild<QPushButton *>())
                button->click();
        }
        modal->close(); // in case Cancel was not found
    };
    if (dropped) {
        TestUtils::onNextModal(cancel);
        window->addDroppedUrls({ QUrl::fromLocalFile(picked) });
    } else {
        TestUtils::onNextModal("QFileDialog", [&](QWidget *dialog) {
            TestUtils::onNextModal("QProgressDialog", cancel);
            static_cast<QFileDialog *>(dialog)->setDirectory(path("picked"));
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QLatin1Char('"') + file + QLatin1Char('"'));
            static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog
        });
        window->addImages();
    }

    QVERIFY(readOn && readOn != QThread::currentThread());
    QCOMPARE(progressText, QStringLiteral("Searching for images..."));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(statusBar->currentMessage(), message);
    QVERIFY(!QApplication::activeModalWidget());
}

PAGINOR_TEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
