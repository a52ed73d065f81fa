// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PREVIEWPANE_H
#define PREVIEWPANE_H

#include "settings/appsettings.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// The preview beside the list, under a switch between what it shows: the picture, or the pages
// the current row will become. A picture is loaded and fitted by the window; the pane asks for it
// again, after a pause, when its area changes size or when the window wants another picture shown
// once the user stops moving through the list. Pages are drawn by the pane itself, on outlines of
// the display's proportions, and refitted whenever its area changes.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // The label that shows the picture or the pages; the picture is fitted to its size.
    QLabel *pictureLabel() const;
    QSize pictureArea() const;

    PreviewShows shows() const;
    // Sets the switch; says so by showsChanged() only when the user moves it.
    void setShows(PreviewShows shows);

    // Shows `picture` (null: nothing could be read) as the picture of `source`, named `name`.
    // Cancels any picture asked for and not yet shown.
    void showPicture(const QPixmap &picture, const QString &source, const QString &name);

    // Asks, after a pause, for the picture of `source`, unless it is shown already. Quick
    // successive requests (a key held down in the list) end in one.
    void requestPicture(const QString &source);

    // Shows `pages` (each of the display's size, in reading order, side by side) under
    // `caption`, as the pages of `source`, named `name`.
    void showPages(const QList<QImage> &pages, const QString &caption, const QString &source,
        const QString &name);
    // Shows why the pages of `source` cannot be shown, in place of them.
    void showWhyNoPages(
        const QString &why, const QString &caption, const QString &source, const QString &name);
    // Shows nothing (no row to show the pages of).
    void clear();
    // The pages shown, each of the display's size; empty when none are.
    QList<QImage> shownPages() const;

signals:
    // The window is to load the picture of `source` and show it with showPicture().
    void pictureWanted(const QString &source);
    // The user moved the switch.
    void showsChanged(PreviewShows shows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beginShowing(const QString &source, const QString &name, const QString &captionShown,
        const QList<QImage> &shownPages);
    void askForWanted();
    void updateCaption();
    void drawPages();

    QToolButton *pictureButton;
    QToolButton *pageButton;
    QLabel *picture;
    QLabel *caption;
    QTimer pause;
    QString shownSource;
    QString shownName;
    QString wantedSource;
    bool refitPending = false;
    QList<QImage> pages;
    QString captionText;
};

#endif
