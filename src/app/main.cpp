// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"
#include "mainwindow/mainwindow.h"
#include "pdf/partfile.h"
#include "pictures/imageloading.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A window closed by the system, or a Ctrl-C in the terminal it was started from, leaves no
    // half-written document behind.
    removePartFilesOnInterrupt();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paginor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orlventa"));
    setUpImageReading();
    installTranslations();

    int result = 0;
    {
        MainWindow window;
        window.show();
        result = app.exec();
    } // the window saves config.ini as it goes, before the application object ends
    return result;
}
