// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "app/windowplacement.h"
#include "mainwindow/pagepreviewer.h"
#include "pictures/picturesource.h"
#include "settings/appsettings.h"
#include "settings/lastlist.h"
#include "settings/settingsfile.h"

#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class MainWindowForm;
class QTreeWidgetItem;
class QUndoCommand;
class QUndoStack;
struct ListCommandContext;
enum class ListChange;
class WindowJob;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Reads and writes the settings file of this copy of the application (configFilePath()).
    explicit MainWindow(QWidget *parent = nullptr);
    // Reads and writes the given settings file instead; tests use it to stay in a sandbox. As
    // for the usual file, when it cannot be written (or is not a regular file) the copy in the
    // user's configuration folder takes its place (settingsLocationFor()).
    explicit MainWindow(const QString &configPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // One step that can be taken back; `skipped` names what a drop held that is no picture.
    void insertImages(const QStringList &paths, const QString &skipped = QString());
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

    void addDroppedUrls(const QList<QUrl> &urls);
    void moveSelectedRowsTo(int row);
    void turnLeft();
    void turnRight();
    void noTurn();
    void showInFolder();
    void restoreLastList();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // insertImages() with the pictures' sizes read already (a folder search reads them on its
    // worker).
    void insertMeasuredImages(const FoundPictures &pictures, const QString &skipped = QString());
    // The one step that makes rows: rows for the pictures join the list, which is then put in
    // order.
    void addRows(const FoundPictures &pictures);
    // The pictures in a folder tree as Open Folder finds them; nothing when the search is
    // cancelled.
    std::optional<FoundPictures> picturesInFolder(const QString &folder);
    // The pictures of files picked by name, archives opened; nothing when reading the archives
    // is cancelled.
    std::optional<FoundPictures> picturesInFiles(const QStringList &files);
    QStringList namePatterns() const;

    void setUpListEditing();
    ListCommandContext listCommandContext();
    void pushListCommand(QUndoCommand *command);
    void setTurnOfSelection(const QString &rotateLeft, const QString &rotateRight);
    // Every change of the list passes here: the status bar says what happened and how many
    // pictures the list now holds.
    void listChanged(ListChange change, const QString &what);
    void saveListForNextSession() const;

    // The preview: the switch between the picture and the pages, the pages of the current row
    // (or of the first row when none is current), made on a worker, and shown when made.
    void setPreviewShows(PreviewShows shows);
    void showCurrentPages();
    void showPreparedPages(const PagePreviewer::Request &request, const PicturePreview &preview);
    // The status bar's name of the display the PDF is made for.
    void updateDeviceLabel();
    // The list's column widths and its share of the width, as the settings keep them.
    void applyListLayout();
    void rememberListLayout();
    // A few names for the status bar, and how many more there are.
    static QString namesForStatus(const QStringList &names);
    // What the status bar says at start when the settings file cannot be used as usual.
    QString settingsFileNotice() const;

    QString imageFilter;
    MainWindowForm *form;
    AppSettings settings;
    // Where the settings were read from and are saved to.
    const SettingsLocation settingsFiles;
    QUndoStack *undoStack;
    // The list of the last session, until the window closes, and where it is kept.
    const QString lastListPath;
    QList<SavedRow> lastList;
    // Where the window stood once placed, so that only a place the user chose is remembered.
    WindowPlace startPlace;
    bool shownBefore = false;
    // The PDF run or folder search under way, if any.
    WindowJob *currentJob = nullptr;
    PagePreviewer *pagePreviewer;
    // The picture the preview shows in Picture mode, kept while it shows pages.
    QString previewedPicture;
    // The user dragged the bar between the list and the preview.
    bool listPreviewSplitMoved = false;

    // Open Folder's walk of the folder tree; empty means walkFolder (pictures/folderwalk.h). Tests
    // put a walk of their own here to hold it at will and so reach its progress dialog.
    friend class TestImageList;
    friend class TestWindowRun;
    friend class TestPageOrder;
    std::function<QStringList(const QString &, const QStringList &, const std::function<bool()> &)>
        folderWalk;
    // The reading of headers (archives and PDFs opened) that follows a walk, and that Open Images
    // and drops run; empty means measurePictures (pictures/picturesource.h). Like folderWalk, for
    // tests to hold.
    std::function<FoundPictures(const QStringList &, const std::function<bool()> &)>
        pictureMeasuring;
};

#endif
