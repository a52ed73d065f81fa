// SPDX-License-Identifier: GPL-3.0-or-later
#include "configdlg/configdlg.h"

#include "configdlg/configdlgform.h"
#include "settings/appsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr qint64 bytesPerMegabyte = 1000 * 1000;

// The size limit in the field's megabytes, rounded up so that a limit is never shown as none.
int shownMegabytes(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    // Divided first: a limit written by hand may stand at the end of the 64-bit range.
    const qint64 megabytes = bytes / bytesPerMegabyte + (bytes % bytesPerMegabyte != 0 ? 1 : 0);
    return int(qMin<qint64>(megabytes, 100000));
}

// The choices of the auto-select box, in the order "Rotate Left", "Rotate Right", "None".
int autoSelectIndex(AutoSelectMode mode)
{
    switch (mode) {
    case RotateLeft:
        return 0;
    case RotateRight:
        return 1;
    default:
        return 2;
    }
}

AutoSelectMode autoSelectFromIndex(int index)
{
    switch (index) {
    case 0:
        return RotateLeft;
    case 1:
        return RotateRight;
    default:
        return NoRotation;
    }
}

} // namespace

ConfigDlg::ConfigDlg(AppSettings *settings, QWidget *parent) :
    QDialog(parent), settings(settings), form(new ConfigDlgForm)
{
    form->setupForm(this);
    setWindowTitle(QCoreApplication::applicationName());
    setWindowIcon(QIcon(QStringLiteral(":/images/book.png")));

    // OK stores and closes; closing a dialog rejects it, so every way out ends the same.
    connect(form->buttonBox, &QDialogButtonBox::accepted, this, &ConfigDlg::save);
    connect(form->buttonBox, &QDialogButtonBox::rejected, this, &ConfigDlg::close);
    connect(form->comboBoxP, &QComboBox::currentIndexChanged, this,
        [this](int index) { setPreset(form->comboBoxP->itemText(index)); });

    form->checkBoxFP->setChecked(settings->fastPreview);
    form->spinBoxD->setValue(settings->displayDpi);
    form->spinBoxH->setValue(settings->displayHeight);
    form->spinBoxW->setValue(settings->displayWidth);
    form->comboBoxAS->setCurrentIndex(autoSelectIndex(settings->autoSelect));
    // Each encoding's own settings can be changed only while it is chosen.
    auto enableEncodingSettings = [this](int index) {
        form->checkBoxDither->setEnabled(index == int(PageEncoding::Gray16));
        form->spinBoxJpegQuality->setEnabled(index == int(PageEncoding::Jpeg));
        form->labelJpegQuality->setEnabled(index == int(PageEncoding::Jpeg));
    };
    connect(form->comboBoxEncoding, &QComboBox::currentIndexChanged, this, enableEncodingSettings);
    form->comboBoxEncoding->setCurrentIndex(int(settings->pageOptions.encoding));
    form->checkBoxDither->setChecked(settings->pageOptions.dither);
    form->spinBoxJpegQuality->setValue(settings->pageOptions.jpegQuality);
    enableEncodingSettings(form->comboBoxEncoding->currentIndex());
    form->comboBoxPageOrder->setCurrentIndex(
        form->comboBoxPageOrder->findData(pageOrderToText(settings->pageOrder)));
    showTreatments(settings->pageOptions.treatments);
    form->lineEditAuthor->setText(settings->author);
    form->spinBoxMaxSize->setValue(shownMegabytes(settings->maxFileSize));
    form->checkBoxSourceBookmarks->setChecked(settings->sourceBookmarks);
    form->checkBoxComicMetadata->setChecked(settings->comicMetadata);
    // Spreads are split in the reading direction unless the user chooses otherwise after it.
    connect(form->checkBoxRTL, &QCheckBox::toggled, this, [this](bool rightToLeft) {
        const int split = form->comboBoxSplit->currentIndex();
        if (split == int(SpreadSplit::LeftToRight) || split == int(SpreadSplit::RightToLeft))
            form->comboBoxSplit->setCurrentIndex(
                int(rightToLeft ? SpreadSplit::RightToLeft : SpreadSplit::LeftToRight));
    });

    loadPresets();
    fitToScreen();
}

// On a small screen (a laptop at a scale of 2 offers 683 x 384 pixels) the settings scroll, with
// OK and Cancel below them, so that the whole dialog fits within the screen.
void ConfigDlg::fitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The platform's frame around the window, as the application's other windows have it.
    const QWidget *other = QApplication::activeWindow();
    const QSize frame = other ? other->frameGeometry().size() - other->size() : QSize(0, 0);
    const QSize room = screen->availableGeometry().size() - frame;
    const QSize wanted = sizeHint().expandedTo(size());
    if (wanted.width() <= room.width() && wanted.height() <= room.height())
        return;
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollAreaSettings"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    delete form->verticalLayout->replaceWidget(form->widget, scrollArea);
    scrollArea->setWidget(form->widget);
    resize(wanted.boundedTo(room));
}

ConfigDlg::~ConfigDlg()
{
    delete form;
}

void ConfigDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        form->retranslateForm(this);
}

void ConfigDlg::loadPresets()
{
    const QMap<QString, Preset> builtIn = builtInPresets();
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it)
        presets.insert(it.key(), it.value());

    // The empty entry comes first and stays current, so opening the dialog changes no field.
    form->comboBoxP->addItem(QString());
    form->comboBoxP->addItems(presets.keys());
}

void ConfigDlg::save()
{
    settings->fastPreview = form->checkBoxFP->isChecked();
    settings->displayDpi = form->spinBoxD->value();
    settings->displayHeight = form->spinBoxH->value();
    settings->displayWidth = form->spinBoxW->value();
    settings->autoSelect = autoSelectFromIndex(form->comboBoxAS->currentIndex());
    settings->pageOptions.encoding = PageEncoding(form->comboBoxEncoding->currentIndex());
    settings->pageOptions.dither = form->checkBoxDither->isChecked();
    // A quality outside 1-100 read from the file stays as it was unless the user changed it.
    if (form->spinBoxJpegQuality->value() != qBound(1, settings->pageOptions.jpegQuality, 100))
        settings->pageOptions.jpegQuality = form->spinBoxJpegQuality->value();
    settings->pageOrder = pageOrderFromText(form->comboBoxPageOrder->currentData().toString())
                              .value_or(PageOrder::Name);
    settings->pageOptions.treatments = shownTreatments();
    settings->author = form->lineEditAuthor->text();
    // A limit of bytes that are no whole megabytes (written by hand) stays unless changed.
    if (form->spinBoxMaxSize->value() != shownMegabytes(settings->maxFileSize))
        settings->maxFileSize = qint64(form->spinBoxMaxSize->value()) * bytesPerMegabyte;
    settings->sourceBookmarks = form->checkBoxSourceBookmarks->isChecked();
    settings->comicMetadata = form->checkBoxComicMetadata->isChecked();
    close();
}

void ConfigDlg::showTreatments(const PageTreatments &treatments)
{
    form->comboBoxSplit->setCurrentIndex(int(treatments.splitSpreads));
    form->checkBoxTrim->setChecked(treatments.trimMargins);
    form->checkBoxContrast->setChecked(treatments.autoContrast);
    form->spinBoxGamma->setValue(treatments.gamma);
    form->checkBoxColour->setChecked(treatments.colour);
    form->checkBoxRTL->setChecked(treatments.rightToLeft);
    form->checkBoxEnlarge->setChecked(treatments.enlarge);
    form->comboBoxBorder->setCurrentIndex(int(treatments.border));
    form->checkBoxLongStrips->setChecked(treatments.longStrips);
}

PageTreatments ConfigDlg::shownTreatments() const
{
    PageTreatments treatments;
    const int split = form->comboBoxSplit->currentIndex();
    if (split > int(SpreadSplit::Off) && split <= int(SpreadSplit::Both))
        treatments.splitSpreads = SpreadSplit(split);
    treatments.trimMargins = form->checkBoxTrim->isChecked();
    treatments.autoContrast = form->checkBoxContrast->isChecked();
    treatments.gamma = form->spinBoxGamma->value();
    treatments.colour = form->checkBoxColour->isChecked();
    treatments.rightToLeft = form->checkBoxRTL->isChecked();
    treatments.enlarge = form->checkBoxEnlarge->isChecked();
    treatments.border = PageBorder(qBound(0, form->comboBoxBorder->currentIndex(), 2));
    treatments.longStrips = form->checkBoxLongStrips->isChecked();
    return treatments;
}

void ConfigDlg::setPreset(const QString &text)
{
    if (text.isEmpty())
        return;
    const Preset preset = presets.value(text);
    form->spinBoxD->setValue(preset.displayDpi);
    form->spinBoxH->setValue(preset.displayHeight);
    form->spinBoxW->setValue(preset.displayWidth);
    form->checkBoxColour->setChecked(preset.colour);
}
