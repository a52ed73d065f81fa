#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "core/appsettings.h"

#include <QMainWindow>

#include <functional>

class MainWindowForm;
class QTreeWidgetItem;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Reads and writes the settings file of this copy of the application (configFilePath()).
    explicit MainWindow(QWidget *parent = nullptr);
    // Reads and writes the given settings file instead; tests use it to stay in a sandbox.
    explicit MainWindow(const QString &configPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    void insertImages(const QStringList &paths);
    void showPreview(const QString &path);

public slots:
    void addImages();
    void addFolder();
    void configure();
    void generate();
    void itemClicked(QTreeWidgetItem *item, int column);
    void moveDown();
    void moveUp();
    void newProcess();
    void removeImages();
    void search(const QString &text);

private:
    QString imageFilter;
    MainWindowForm *form;
    AppSettings settings;
    const QString configPath;

    // Open Folder's walk of the folder tree; empty means walkFolder (core/folderwalk.h). Tests
    // put a walk of their own here to hold it at will and so reach its progress dialog.
    friend class TestImageList;
    std::function<QStringList(const QString &, const QStringList &, const std::function<bool()> &)>
        folderWalk;
};

#endif
