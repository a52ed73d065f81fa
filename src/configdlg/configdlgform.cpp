// SPDX-License-Identifier: GPL-3.0-or-later
#include "configdlg/configdlgform.h"

#include "pages/pagetreatments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ConfigDlg", text);
}

// A row of the display settings: a caption and its field, sharing the width 1 : 5.
QHBoxLayout *createRow(const char *objectName, QWidget *caption, QWidget *field)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(QLatin1String(objectName));
    row->addWidget(caption);
    row->addWidget(field);
    row->setStretch(0, 1);
    row->setStretch(1, 5);
    return row;
}

QLabel *createLabel(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

QCheckBox *createCheckBox(QWidget *parent, const char *objectName)
{
    auto *checkBox = new QCheckBox(parent);
    checkBox->setObjectName(QLatin1String(objectName));
    return checkBox;
}

} // namespace

void ConfigDlgForm::setupForm(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ConfigDlg"));
    dialog->resize(326, 380);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    labelAS = createLabel(widget, "labelAS");
    QSizePolicy labelPolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    labelPolicy.setHorizontalStretch(0);
    labelPolicy.setVerticalStretch(0);
    labelPolicy.setHeightForWidth(labelAS->sizePolicy().hasHeightForWidth());
    labelAS->setSizePolicy(labelPolicy);
    verticalLayout_2->addWidget(labelAS);

    comboBoxAS = new QComboBox(widget);
    comboBoxAS->setObjectName(QStringLiteral("comboBoxAS"));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(0);
    comboPolicy.setVerticalStretch(0);
    comboPolicy.setHeightForWidth(comboBoxAS->sizePolicy().hasHeightForWidth());
    comboBoxAS->setSizePolicy(comboPolicy);
    verticalLayout_2->addWidget(comboBoxAS);

    labelFP = createLabel(widget, "labelFP");
    verticalLayout_2->addWidget(labelFP);
    checkBoxFP = new QCheckBox(widget);
    checkBoxFP->setObjectName(QStringLiteral("checkBoxFP"));
    verticalLayout_2->addWidget(checkBoxFP);
    labelD = createLabel(widget, "labelD");
    verticalLayout_2->addWidget(labelD);

    label_4 = createLabel(widget, "label_4");
    comboBoxP = new QComboBox(widget);
    comboBoxP->setObjectName(QStringLiteral("comboBoxP"));
    horizontalLayout_4 = createRow("horizontalLayout_4", label_4, comboBoxP);
    horizontalLayout_4->setContentsMargins(-1, 0, -1, -1);
    verticalLayout_2->addLayout(horizontalLayout_4);

    label = createLabel(widget, "label");
    spinBoxD = new QDoubleSpinBox(widget);
    spinBoxD->setObjectName(QStringLiteral("spinBoxD"));
    spinBoxD->setMaximum(1000000);
    horizontalLayout_3 = createRow("horizontalLayout_3", label, spinBoxD);
    horizontalLayout_3->setContentsMargins(0, -1, 0, -1);
    verticalLayout_2->addLayout(horizontalLayout_3);

    label_2 = createLabel(widget, "label_2");
    spinBoxW = new QSpinBox(widget);
    spinBoxW->setObjectName(QStringLiteral("spinBoxW"));
    spinBoxW->setMaximum(1000000);
    horizontalLayout_2 = createRow("horizontalLayout_2", label_2, spinBoxW);
    horizontalLayout_2->setContentsMargins(0, -1, 0, -1);
    verticalLayout_2->addLayout(horizontalLayout_2);

    label_3 = createLabel(widget, "label_3");
    spinBoxH = new QSpinBox(widget);
    spinBoxH->setObjectName(QStringLiteral("spinBoxH"));
    spinBoxH->setMaximum(1000000);
    horizontalLayout = createRow("horizontalLayout", label_3, spinBoxH);
    horizontalLayout->setContentsMargins(0, -1, 0, -1);
    verticalLayout_2->addLayout(horizontalLayout);

    groupBoxPages = new QGroupBox(widget);
    groupBoxPages->setObjectName(QStringLiteral("groupBoxPages"));
    formLayoutPages = new QFormLayout(groupBoxPages);
    formLayoutPages->setObjectName(QStringLiteral("formLayoutPages"));
    labelEncoding = new QLabel(groupBoxPages);
    labelEncoding->setObjectName(QStringLiteral("labelEncoding"));
    comboBoxEncoding = new QComboBox(groupBoxPages);
    comboBoxEncoding->setObjectName(QStringLiteral("comboBoxEncoding"));
    labelEncoding->setBuddy(comboBoxEncoding);
    formLayoutPages->addRow(labelEncoding, comboBoxEncoding);
    checkBoxDither = new QCheckBox(groupBoxPages);
    checkBoxDither->setObjectName(QStringLiteral("checkBoxDither"));
    // The author and the size limit share rows with the encoding's details: the dialog stays
    // short enough for small screens.
    labelAuthor = createLabel(groupBoxPages, "labelAuthor");
    lineEditAuthor = new QLineEdit(groupBoxPages);
    lineEditAuthor->setObjectName(QStringLiteral("lineEditAuthor"));
    labelAuthor->setBuddy(lineEditAuthor);
    auto *ditherRow = new QHBoxLayout();
    ditherRow->setObjectName(QStringLiteral("horizontalLayoutDither"));
    ditherRow->addWidget(checkBoxDither);
    ditherRow->addWidget(labelAuthor);
    ditherRow->addWidget(lineEditAuthor, 1);
    formLayoutPages->addRow(ditherRow);
    labelJpegQuality = new QLabel(groupBoxPages);
    labelJpegQuality->setObjectName(QStringLiteral("labelJpegQuality"));
    spinBoxJpegQuality = new QSpinBox(groupBoxPages);
    spinBoxJpegQuality->setObjectName(QStringLiteral("spinBoxJpegQuality"));
    spinBoxJpegQuality->setRange(1, 100);
    labelJpegQuality->setBuddy(spinBoxJpegQuality);
    labelMaxSize = createLabel(groupBoxPages, "labelMaxSize");
    spinBoxMaxSize = new QSpinBox(groupBoxPages);
    spinBoxMaxSize->setObjectName(QStringLiteral("spinBoxMaxSize"));
    spinBoxMaxSize->setRange(0, 100000);
    labelMaxSize->setBuddy(spinBoxMaxSize);
    auto *qualityRow = new QHBoxLayout();
    qualityRow->setObjectName(QStringLiteral("horizontalLayoutJpegQuality"));
    qualityRow->addWidget(spinBoxJpegQuality);
    qualityRow->addStretch(1);
    qualityRow->addWidget(labelMaxSize);
    qualityRow->addWidget(spinBoxMaxSize);
    formLayoutPages->addRow(labelJpegQuality, qualityRow);
    labelPageOrder = new QLabel(groupBoxPages);
    labelPageOrder->setObjectName(QStringLiteral("labelPageOrder"));
    comboBoxPageOrder = new QComboBox(groupBoxPages);
    comboBoxPageOrder->setObjectName(QStringLiteral("comboBoxPageOrder"));
    labelPageOrder->setBuddy(comboBoxPageOrder);
    formLayoutPages->addRow(labelPageOrder, comboBoxPageOrder);
    createPageTreatmentRows();
    verticalLayout_2->addWidget(groupBoxPages);

    verticalLayout->addWidget(widget);

    // Extra height goes here, so the settings stay at the top and the buttons at the bottom.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    retranslateForm(dialog);

    QMetaObject::connectSlotsByName(dialog);
}

// The page treatments for e-ink screens, kept to three rows: the split with the border and the
// gamma beside it, then the switches in a grid.
void ConfigDlgForm::createPageTreatmentRows()
{
    labelSplit = createLabel(groupBoxPages, "labelSplit");
    comboBoxSplit = new QComboBox(groupBoxPages);
    comboBoxSplit->setObjectName(QStringLiteral("comboBoxSplit"));
    labelSplit->setBuddy(comboBoxSplit);
    labelGamma = createLabel(groupBoxPages, "labelGamma");
    spinBoxGamma = new QDoubleSpinBox(groupBoxPages);
    spinBoxGamma->setObjectName(QStringLiteral("spinBoxGamma"));
    spinBoxGamma->setRange(minimumGamma, maximumGamma);
    spinBoxGamma->setSingleStep(0.05);
    labelGamma->setBuddy(spinBoxGamma);
    labelBorder = createLabel(groupBoxPages, "labelBorder");
    comboBoxBorder = new QComboBox(groupBoxPages);
    comboBoxBorder->setObjectName(QStringLiteral("comboBoxBorder"));
    labelBorder->setBuddy(comboBoxBorder);
    auto *splitRow = new QHBoxLayout();
    splitRow->setObjectName(QStringLiteral("horizontalLayoutSplit"));
    splitRow->addWidget(comboBoxSplit, 1);
    splitRow->addWidget(labelBorder);
    splitRow->addWidget(comboBoxBorder);
    splitRow->addWidget(labelGamma);
    splitRow->addWidget(spinBoxGamma);
    // Beside the spreads: both say how a picture of unusual proportions becomes pages.
    checkBoxLongStrips = createCheckBox(groupBoxPages, "checkBoxLongStrips");
    splitRow->addWidget(checkBoxLongStrips);
    formLayoutPages->addRow(labelSplit, splitRow);

    checkBoxTrim = createCheckBox(groupBoxPages, "checkBoxTrim");
    checkBoxContrast = createCheckBox(groupBoxPages, "checkBoxContrast");
    checkBoxColour = createCheckBox(groupBoxPages, "checkBoxColour");
    checkBoxRTL = createCheckBox(groupBoxPages, "checkBoxRTL");
    checkBoxEnlarge = createCheckBox(groupBoxPages, "checkBoxEnlarge");
    checkBoxSourceBookmarks = createCheckBox(groupBoxPages, "checkBoxSourceBookmarks");
    checkBoxComicMetadata = createCheckBox(groupBoxPages, "checkBoxComicMetadata");
    auto *switches = new QGridLayout();
    switches->setObjectName(QStringLiteral("gridLayoutTreatments"));
    switches->addWidget(checkBoxTrim, 0, 0);
    switches->addWidget(checkBoxContrast, 0, 1);
    switches->addWidget(checkBoxColour, 0, 2);
    switches->addWidget(checkBoxRTL, 1, 0);
    switches->addWidget(checkBoxEnlarge, 1, 1);
    switches->addWidget(checkBoxSourceBookmarks, 1, 2);
    switches->addWidget(checkBoxComicMetadata, 0, 3);
    formLayoutPages->addRow(switches);
}

// The explaining labels are rich text: paragraphs without margins at 8 points, headings bold,
// explanations justified; white-space is kept so that the texts keep their spaces as written.
void ConfigDlgForm::retranslateForm(QDialog *dialog)
{
    dialog->setWindowTitle(tr("Dialog"));
    labelAS->setText(tr(
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-size:8pt; font-weight:400; font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-weight:600;\">Auto Select "
        "Mode:</span></p>\n"
        "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
        "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">If selected the application will "
        "after loading some pictures</p>\n"
        "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
        "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">automatically select "
        "<span style=\" font-style:italic;\">RL</span> (Rotate Left) or "
        "<span style=\" font-style:italic;\">RR</span> (Rotate Right) </p>\n"
        "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
        "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">for horizontal pictures.</p>\n"
        "</body></html>"));
    comboBoxAS->clear();
    comboBoxAS->insertItems(0, { tr("Rotate Left"), tr("Rotate Right"), tr("None") });
    labelFP->setText(
        tr("<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
           "p, li { white-space: pre-wrap; }\n"
           "</style></head><body style=\" font-size:8pt; font-weight:400; font-style:normal;\">\n"
           "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
           "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-weight:600;\">Fast "
           "Preview:</span></p>\n"
           "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
           "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">If checked the application "
           "uses a faster but worse algorithm </p>\n"
           "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
           "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">to scale the preview "
           "images.</p>\n"
           "</body></html>"));
    checkBoxFP->setText(tr("Fast Preview"));
    labelD->setText(
        tr("<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
           "p, li { white-space: pre-wrap; }\n"
           "</style></head><body style=\" font-size:8pt; font-weight:400; font-style:normal;\">\n"
           "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
           "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-weight:600;\">Display "
           "Properties:</span></p>\n"
           "</body></html>"));
    label_4->setText(
        tr("<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
           "p, li { white-space: pre-wrap; }\n"
           "</style></head><body style=\" font-size:8pt; font-weight:400; font-style:normal;\">\n"
           "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
           "-qt-block-indent:0; text-indent:0px;\">Preset: </p>\n"
           "</body></html>"));
    label->setText(tr("DPI: "));
    label_2->setText(tr("Width: "));
    label_3->setText(tr("Height: "));
    groupBoxPages->setTitle(tr("Pages"));
    labelEncoding->setText(tr("&Encoding:"));
    const int encoding = comboBoxEncoding->currentIndex();
    comboBoxEncoding->clear();
    comboBoxEncoding->insertItems(0,
        { tr("Lossless: exact grays"), tr("16 grays: e-ink, smaller"),
            tr("JPEG: photos, smallest") });
    comboBoxEncoding->setCurrentIndex(qMax(0, encoding));
    comboBoxEncoding->setToolTip(tr("Line art and text stay sharpest lossless or in 16 grays; "
                                    "JPEG blurs their edges."));
    checkBoxDither->setText(tr("&Dither the 16 grays"));
    labelJpegQuality->setText(tr("JPEG &quality:"));
    labelPageOrder->setText(tr("Page &order:"));
    // Each entry carries the word its order is stored under; the choice survives a new language.
    const int pageOrderIndex = comboBoxPageOrder->currentIndex();
    comboBoxPageOrder->clear();
    comboBoxPageOrder->addItem(tr("By file name"), QStringLiteral("name"));
    comboBoxPageOrder->addItem(tr("By file name, numbers by value"), QStringLiteral("numeric"));
    comboBoxPageOrder->addItem(tr("Folder by folder, numbers by value"), QStringLiteral("folders"));
    comboBoxPageOrder->setCurrentIndex(qMax(pageOrderIndex, 0));

    labelSplit->setText(tr("&Spreads:"));
    const int split = comboBoxSplit->currentIndex();
    comboBoxSplit->clear();
    comboBoxSplit->insertItems(0,
        { tr("One page"), tr("Two pages, left first"), tr("Two pages, right first"),
            tr("Turned to fill the page"), tr("Turned, then two pages") });
    comboBoxSplit->setCurrentIndex(qMax(split, 0));
    comboBoxSplit->setToolTip(
        tr("A landscape picture that is not turned becomes two pages, its halves in reading "
           "order, or is turned a quarter turn to fill the page (the half read first on top), "
           "or both: the turned page, then the halves."));
    labelBorder->setText(tr("&Border:"));
    const int border = comboBoxBorder->currentIndex();
    comboBoxBorder->clear();
    comboBoxBorder->insertItems(0, { tr("White"), tr("Black"), tr("Auto") });
    comboBoxBorder->setCurrentIndex(qMax(border, 0));
    comboBoxBorder->setToolTip(tr("The page around the picture: white, black, or black where "
                                  "the picture's edges are mostly dark (night scenes)."));
    checkBoxComicMetadata->setText(tr("ComicInfo details"));
    checkBoxComicMetadata->setToolTip(
        tr("A comic archive's ComicInfo.xml gives the PDF's title and author, and a manga's "
           "right-to-left direction."));
    labelGamma->setText(tr("&Gamma:"));
    spinBoxGamma->setToolTip(
        tr("Below 1 darkens the mid-tones, as e-ink screens want; 1 leaves them."));
    checkBoxTrim->setText(tr("Trim margins"));
    checkBoxTrim->setToolTip(tr("Cut white or black borders of scans, at most a tenth a side."));
    checkBoxLongStrips->setText(tr("Long strips"));
    checkBoxLongStrips->setToolTip(
        tr("Cut pictures far taller than the display (webtoons) into pages, between panels."));
    checkBoxContrast->setText(tr("Auto contrast"));
    checkBoxContrast->setToolTip(
        tr("Stretch the gray levels of faded pages to reach black and white."));
    checkBoxColour->setText(tr("Colour pages"));
    checkBoxColour->setToolTip(tr("Keep colours, for colour e-ink screens."));
    checkBoxRTL->setText(tr("Right to left"));
    checkBoxRTL->setToolTip(tr("Read right to left (manga): viewers turn pages that way."));
    labelAuthor->setText(tr("&Author:"));
    lineEditAuthor->setToolTip(tr("Stored in the PDF as its author; none when empty."));
    labelMaxSize->setText(tr("&Largest file:"));
    spinBoxMaxSize->setSpecialValueText(tr("No limit"));
    spinBoxMaxSize->setSuffix(tr(" MB"));
    spinBoxMaxSize->setToolTip(tr("A larger PDF is written in parts, \"Name (1 of 3).pdf\" and "
                                  "so on, cut between pages, at a chapter where one is near."));
    checkBoxEnlarge->setText(tr("Enlarge small pictures"));
    checkBoxEnlarge->setToolTip(
        tr("Otherwise a picture smaller than the display is centred at its own size."));
    checkBoxSourceBookmarks->setText(tr("PDF bookmarks"));
    checkBoxSourceBookmarks->setToolTip(
        tr("Keep the bookmarks of the PDFs that pages come from, leading to the same pages."));
}
