// New, Remove, Move Up, Move Down, search and Configure.
#include "mainwindow/mainwindow.h"

void MainWindow::newProcess() { }

void MainWindow::removeImages() { }

void MainWindow::moveUp() { }

void MainWindow::moveDown() { }

void MainWindow::search(const QString &text)
{
    Q_UNUSED(text);
}

void MainWindow::configure() { }
