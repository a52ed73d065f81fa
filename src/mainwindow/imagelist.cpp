// Rows, preview, Open Images, Open Folder and row clicks.
#include "mainwindow/mainwindow.h"

void MainWindow::insertImages(const QStringList &paths)
{
    Q_UNUSED(paths);
}

void MainWindow::showPreview(const QString &path)
{
    Q_UNUSED(path);
}

void MainWindow::addImages() { }

void MainWindow::addFolder() { }

void MainWindow::itemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(item);
    Q_UNUSED(column);
}
