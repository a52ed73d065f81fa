// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/previewpane.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Long enough to let a resize drag or a held key finish, short enough to feel immediate.
constexpr int pauseBeforeLoading = 100; // ms

} // namespace

PreviewPane::PreviewPane(QWidget *parent) :
    QWidget(parent), picture(new QLabel(this)), caption(new QLabel(this))
{
    picture->setObjectName(QStringLiteral("previewLabel"));
    // The picture must not set the window's minimum size: it is fitted to whatever room is left.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture->setAccessibleName(tr("Preview, no picture"));
    picture->installEventFilter(this);

    caption->setObjectName(QStringLiteral("previewCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    caption->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture, 1);
    layout->addWidget(caption);

    pause.setSingleShot(true);
    pause.setInterval(pauseBeforeLoading);
    connect(&pause, &QTimer::timeout, this, &PreviewPane::askForWanted);
}

QLabel *PreviewPane::pictureLabel() const
{
    return picture;
}

QSize PreviewPane::pictureArea() const
{
    return picture->size();
}

void PreviewPane::showPicture(const QPixmap &pixmap, const QString &source, const QString &name)
{
    pause.stop();
    wantedSource.clear();
    refitPending = false;
    shownSource = source;
    shownName = name;
    picture->setPixmap(pixmap);
    picture->setAccessibleName(pixmap.isNull()
            ? tr("Preview of %1: the picture cannot be read").arg(name)
            : tr("Preview of %1").arg(name));
    caption->setToolTip(QDir::toNativeSeparators(source));
    updateCaption();
}

void PreviewPane::requestPicture(const QString &source)
{
    if (source == shownSource && !refitPending) {
        pause.stop();
        wantedSource.clear();
        return;
    }
    wantedSource = source;
    pause.start();
}

bool PreviewPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == caption) {
            updateCaption();
        } else if (watched == picture && !shownSource.isEmpty()) {
            refitPending = true;
            if (wantedSource.isEmpty())
                wantedSource = shownSource;
            pause.start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewPane::askForWanted()
{
    const QString source = wantedSource;
    wantedSource.clear();
    refitPending = false;
    if (!source.isEmpty())
        emit pictureWanted(source);
}

// A long name is shortened in the middle, where names differ least, rather than widening the
// pane.
void PreviewPane::updateCaption()
{
    caption->setText(
        caption->fontMetrics().elidedText(shownName, Qt::ElideMiddle, caption->width()));
}
