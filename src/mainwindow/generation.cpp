// Start: writing the list into a PDF.
#include "mainwindow/mainwindow.h"

void MainWindow::generate() { }
