// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPSETTINGS_H
#define APPSETTINGS_H

#include "pages/displaygeometry.h"
#include "pages/rotation.h"
#include "pdf/pageoptions.h"
#include "pictures/nameorder.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

// What the preview beside the list shows: the picture as its file holds it, or the pages the
// current row will become in the PDF.
enum class PreviewShows { Picture, Page };

// "picture", "page"; any other text gives Picture.
QString previewShowsToText(PreviewShows shows);
PreviewShows previewShowsFromText(const QString &text);

// The six persistent values of the application, as held by the main window.
struct AppSettings
{
    AutoSelectMode autoSelect = NoRotation;
    double displayDpi = 157.52;
    int displayHeight = 935;
    int displayWidth = 768;
    bool fastPreview = false;
    QString lastDirectory = QDir::homePath();
    // How added pictures are put in order; stored only when not by name.
    PageOrder pageOrder = PageOrder::Name;
    // The window's place and size (QWidget::saveGeometry), kept only once the user changed them.
    QByteArray windowGeometry;
    // How the PDF job makes and stores pages ("PageEncoding", "Dither", "JpegQuality").
    PageOptions pageOptions;
    // The documents' author ("Author"); none when empty.
    QString author;
    // Documents larger are written in parts ("MaxFileSize", bytes, at most 100,000 MB); 0 means
    // no limit.
    qint64 maxFileSize = 0;
    // The bookmarks of source PDFs become the book's ("SourceBookmarks").
    bool sourceBookmarks = false;
    // A comic archive's ComicInfo.xml gives its book's title, author and direction
    // ("ComicMetadata").
    bool comicMetadata = false;
    // What the preview shows ("PreviewShows").
    PreviewShows previewShows = PreviewShows::Picture;
    // The widths of the list's columns as the user left them ("ColumnWidths"), but the last,
    // which fills the rest; empty for the widths the list starts with.
    QList<int> columnWidths;
    // The widths of the list and the preview as the user dragged them apart ("ListPreviewSplit");
    // empty for 2 : 1.
    QList<int> listPreviewSplit;
};

// The display the settings describe.
DisplayGeometry displayGeometry(const AppSettings &settings);

// The texts under which the rule is stored: "RR", "RL", anything else is "NONE".
QString autoSelectToText(AutoSelectMode mode);
AutoSelectMode autoSelectFromText(const QString &text);

// A value of a numeric key that is no number at all, with the text found.
struct NotANumber
{
    QString key;
    QString text;
};

// Whether a gamma is one pages are made with: from minimumGamma to maximumGamma ("nan" is not).
bool isGammaInRange(double gamma);

// Reads the record from an INI file; missing keys take the defaults, a missing or unreadable
// file gives the defaults, and so does a path that is not a regular file (never opened).
// Values are converted leniently: a number key holding no number loads as 0, and is also listed
// in `notNumbers` when given ("nan" and "inf" too). The display and the JPEG quality are kept as
// read, for Start and paginor-cli to refuse by name; a gamma outside minimumGamma..maximumGamma,
// a size limit below 0 or above 100,000 MB and widths beyond any widget's take the defaults.
AppSettings loadSettings(const QString &iniPath, QList<NotANumber> *notNumbers = nullptr);

// Replaces the whole content of the INI file with the six keys. Returns false, with a reason,
// when the file could not be written; a path that is not a regular file is never written.
bool saveSettings(const AppSettings &settings, const QString &iniPath, QString *error = nullptr);

#endif
