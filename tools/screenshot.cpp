// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's screenshot of the main window: a few drawn comic pages in the list, one of
// them previewed. Run it on a display (a virtual one does):
//   cmake --build build --target paginor-screenshot
//   xvfb-run -s "-screen 0 1280x800x24" build/tools/paginor-screenshot docs/paginor.png
// With `page` after the file name, the preview shows the pages the landscape spread is split into.
#include "configdlg/configdlg.h"
#include "items/sortableitem.h"
#include "mainwindow/mainwindow.h"
#include "pictures/imageloading.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

QImage comicPage(int number, bool landscape)
{
    const QSize size = landscape ? QSize(1600, 1100) : QSize(1100, 1600);
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = 50;
    const int columns = landscape ? 3 : 2;
    const int rows = landscape ? 2 : 3;
    const int width = (size.width() - 2 * margin) / columns;
    const int top = 140; // room for the title
    const int height = (size.height() - top - margin) / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect panel(
                margin + column * width + 10, top + row * height + 10, width - 20, height - 20);
            QLinearGradient sky(panel.topLeft(), panel.bottomLeft());
            sky.setColorAt(
                0, QColor::fromHsv((number * 47 + row * 60 + column * 20) % 360, 60, 250));
            sky.setColorAt(1, Qt::white);
            painter.fillRect(panel, sky);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 40, 40));
            painter.drawEllipse(panel.center() + QPoint(-panel.width() / 6, panel.height() / 8),
                panel.width() / 8, panel.width() / 8);
            painter.drawRect(QRect(panel.left(), panel.bottom() - panel.height() / 5, panel.width(),
                panel.height() / 5));
            painter.setPen(QPen(Qt::black, 8));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(panel);
        }
    }
    QFont font = painter.font();
    font.setPixelSize(70);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, size.width(), top), Qt::AlignCenter,
        QStringLiteral("Chapter 1 - page %1").arg(number));
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window keeps its list and settings in the user's folders: here they are folders of
    // the run's own, so that taking a screenshot leaves the user's last list as it was.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *variable :
        { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(variable, QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    setUpImageReading();
    const QString output
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("paginor.png");
    const bool pages = argc > 2 && qstrcmp(argv[2], "page") == 0;
    if (argc > 2 && qstrcmp(argv[2], "configure") == 0) {
        // The dialog as a new user first sees it, every setting at its default.
        AppSettings settings;
        ConfigDlg dialog(&settings);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return 1;
        return dialog.grab().save(output) ? 0 : 1;
    }

    QTemporaryDir folder;
    QStringList pictures;
    for (int number = 1; number <= 9; ++number) {
        const QString path = folder.filePath(
            QStringLiteral("chapter01_p%1.jpg").arg(number, 2, 10, QLatin1Char('0')));
        comicPage(number, number == 4).save(path, "JPEG", 85);
        pictures << path;
    }
    const QString config = folder.filePath(QStringLiteral("config.ini"));
    {
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write("[General]\nDisplayDpi=300\nDisplayWidth=1264\nDisplayHeight=1680\n");
        // A spread turned is one page; split, it is two.
        file.write(
            pages ? "AutoSelect=NONE\nPreviewShows=page\nSplitSpreads=ltr\n" : "AutoSelect=RR\n");
    }

    MainWindow window(config);
    window.resize(1000, 560);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.insertImages(pictures);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTreeWidgetItem *landscape = tree->topLevelItem(3);
    tree->setCurrentItem(landscape);
    window.itemClicked(landscape, ColFilename);
    QTest::qWait(300);
    if (pages) {
        // The pages are made on a worker; the caption names them once they are shown.
        const auto *caption = window.findChild<QLabel *>(QStringLiteral("previewCaption"));
        for (int wait = 0; wait < 100 && !caption->text().startsWith(QLatin1String("Pages"));
             ++wait)
            QTest::qWait(50);
    }
    return window.grab().save(output) ? 0 : 1;
}
