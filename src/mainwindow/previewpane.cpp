// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/previewpane.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Long enough to let a resize drag or a held key finish, short enough to feel immediate.
constexpr int pauseBeforeLoading = 100; // ms

// Between the two halves of a split spread, and around the outlines, in the pane's pixels.
constexpr int pageGap = 8;
constexpr int pageMargin = 2;

QToolButton *switchButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent) :
    QWidget(parent),
    pictureButton(switchButton(this)),
    pageButton(switchButton(this)),
    picture(new QLabel(this)),
    caption(new QLabel(this))
{
    pictureButton->setText(tr("Picture"));
    pictureButton->setToolTip(tr("Show the picture as its file holds it"));
    pageButton->setText(tr("Page"));
    pageButton->setToolTip(
        tr("Show the pages the current row will become, as the PDF will hold them"));
    pictureButton->setChecked(true);
    connect(pictureButton, &QToolButton::clicked, this,
        [this] { emit showsChanged(PreviewShows::Picture); });
    connect(
        pageButton, &QToolButton::clicked, this, [this] { emit showsChanged(PreviewShows::Page); });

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

    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    switchRow->addStretch(1);
    switchRow->addWidget(pictureButton);
    switchRow->addWidget(pageButton);
    switchRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(switchRow);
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

PreviewShows PreviewPane::shows() const
{
    return pageButton->isChecked() ? PreviewShows::Page : PreviewShows::Picture;
}

void PreviewPane::setShows(PreviewShows shows)
{
    (shows == PreviewShows::Page ? pageButton : pictureButton)->setChecked(true);
}

void PreviewPane::showPicture(const QPixmap &pixmap, const QString &source, const QString &name)
{
    beginShowing(source, name, name, {});
    picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    picture->setPixmap(pixmap);
    picture->setAccessibleName(pixmap.isNull()
            ? tr("Preview of %1: the picture cannot be read").arg(name)
            : tr("Preview of %1").arg(name));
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

void PreviewPane::showPages(const QList<QImage> &shown, const QString &pageCaption,
    const QString &source, const QString &name)
{
    beginShowing(source, name, pageCaption, shown);
    drawPages();
    picture->setAccessibleName(tr("Preview of %1: %2").arg(name, pageCaption));
}

void PreviewPane::showWhyNoPages(
    const QString &why, const QString &pageCaption, const QString &source, const QString &name)
{
    beginShowing(source, name, pageCaption, {});
    picture->setPixmap(QPixmap());
    picture->setAlignment(Qt::AlignCenter);
    picture->setWordWrap(true);
    picture->setText(why);
    picture->setAccessibleName(tr("Preview of %1: %2").arg(name, why));
}

void PreviewPane::clear()
{
    beginShowing(QString(), QString(), QString(), {});
    picture->setPixmap(QPixmap());
    picture->setText(QString());
    picture->setAccessibleName(tr("Preview, no picture"));
}

// What every way of showing does first: nothing asked for is loaded any more, and the caption
// names what is shown.
void PreviewPane::beginShowing(const QString &source, const QString &name,
    const QString &captionShown, const QList<QImage> &shownPages)
{
    pause.stop();
    wantedSource.clear();
    refitPending = false;
    pages = shownPages;
    shownSource = source;
    shownName = name;
    captionText = captionShown;
    picture->setWordWrap(false);
    caption->setToolTip(QDir::toNativeSeparators(source));
    updateCaption();
}

QList<QImage> PreviewPane::shownPages() const
{
    return pages;
}

bool PreviewPane::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == caption) {
            updateCaption();
        } else if (watched == picture && !pages.isEmpty()) {
            drawPages();
        } else if (watched == picture && !shownSource.isEmpty()
            && shows() == PreviewShows::Picture) {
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
        caption->fontMetrics().elidedText(captionText, Qt::ElideMiddle, caption->width()));
}

// The pages side by side, each on an outline of the display's proportions, together as large as
// the area allows; a page is reduced smoothly, as a reader's screen would show it smaller.
void PreviewPane::drawPages()
{
    const QSize area = picture->size();
    const qreal ratio = devicePixelRatioF();
    QPixmap canvas(area * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    if (pages.isEmpty() || area.isEmpty()) {
        picture->setPixmap(canvas);
        return;
    }
    const int count = int(pages.size());
    const QSize page = pages.constFirst().size();
    const QSizeF room(
        area.width() - 2 * pageMargin - (count - 1) * pageGap, area.height() - 2 * pageMargin);
    const qreal scale = qMax(
        0.0, qMin(room.width() / (qreal(count) * page.width()), room.height() / page.height()));
    const QSize shown = (QSizeF(page) * scale).toSize().expandedTo(QSize(1, 1));
    const int totalWidth = count * shown.width() + (count - 1) * pageGap;
    QPoint at((area.width() - totalWidth) / 2, (area.height() - shown.height()) / 2);

    QPainter painter(&canvas);
    for (const QImage &image : std::as_const(pages)) {
        const QRect outline(at, shown);
        painter.drawImage(
            outline, image.scaled(shown * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(outline.adjusted(-1, -1, 0, 0));
        at.rx() += shown.width() + pageGap;
    }
    painter.end();
    picture->setPixmap(canvas);
}
