// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURECOLLECTION_H
#define PICTURECOLLECTION_H

#include "pages/pagerenderer.h"
#include "pictures/picturesource.h"
#include "settings/appsettings.h"

#include <QStringList>

// The pictures named by the command line: files (and archives) as given, folders walked as Open
// Folder walks them. All are put in `order`, as the window orders rows, or with `keepOrder` left
// in the order given (each folder's pictures in `order` at its place). Inputs that do not exist
// are returned in `missing` and left out; folders of the search that cannot be read are
// appended to `unreadableFolders`, and pictures and folders that a walk passed over because of
// names that are not valid UTF-8 to `unlistable`, when given.
QStringList collectPictures(const QStringList &inputs, bool keepOrder, PageOrder order,
    QStringList *missing, QStringList *unreadableFolders = nullptr,
    QStringList *unlistable = nullptr);

// What a search passed over, for standard error, a line each: the folders it could not read
// (one line for all) and the pictures and folders whose names are not valid UTF-8. Empty when
// nothing was passed over.
QString passedOverReport(const QStringList &unreadableFolders, const QStringList &unlistable);

// The line for standard error when `inputs` hold no picture at all.
QString noPicturesReport(const QStringList &inputs);

// For standard error, a line for each picture that could not be read, or only in part, with why:
// `paths` and their `faults` as the PDF writer reports them.
QString unreadableReport(const QStringList &paths, const QList<PictureFault> &faults);

// One page per measured picture (measurePictures() opens the archives among them), turned by
// the automatic rule for landscape pictures, as the window marks rows when pictures are added.
QList<PageSource> pageSources(const FoundPictures &pictures, AutoSelectMode landscapeRule);

#endif
