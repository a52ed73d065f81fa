// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PREVIEWPANE_H
#define PREVIEWPANE_H

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;

// The preview beside the list: one picture, its file name under it. The window loads and fits
// the picture; the pane asks for it again, after a pause, when its area changes size or when the
// window wants another picture shown once the user stops moving through the list.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // The label that shows the picture; the picture is fitted to its size.
    QLabel *pictureLabel() const;
    QSize pictureArea() const;

    // Shows `picture` (null: nothing could be read) as the picture of `source`, named `name`.
    // Cancels any picture asked for and not yet shown.
    void showPicture(const QPixmap &picture, const QString &source, const QString &name);

    // Asks, after a pause, for the picture of `source`, unless it is shown already. Quick
    // successive requests (a key held down in the list) end in one.
    void requestPicture(const QString &source);

signals:
    // The window is to load the picture of `source` and show it with showPicture().
    void pictureWanted(const QString &source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askForWanted();
    void updateCaption();

    QLabel *picture;
    QLabel *caption;
    QTimer pause;
    QString shownSource;
    QString shownName;
    QString wantedSource;
    bool refitPending = false;
};

#endif
