// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONFIGDLGFORM_H
#define CONFIGDLGFORM_H

class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// The configuration dialog's widgets, built in code. Holds non-owning pointers only: every
// widget belongs to the dialog through Qt's parent/child tree.
class ConfigDlgForm
{
public:
    void setupForm(QDialog *dialog);
    void retranslateForm(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *labelAS = nullptr;
    QComboBox *comboBoxAS = nullptr;
    QLabel *labelFP = nullptr;
    QCheckBox *checkBoxFP = nullptr;
    QLabel *labelD = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_4 = nullptr;
    QComboBox *comboBoxP = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *spinBoxD = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *spinBoxW = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_3 = nullptr;
    QSpinBox *spinBoxH = nullptr;
    // How pages are made and stored: one caption and one field per row.
    QGroupBox *groupBoxPages = nullptr;
    QFormLayout *formLayoutPages = nullptr;
    QLabel *labelEncoding = nullptr;
    QComboBox *comboBoxEncoding = nullptr; // items in the order of PageEncoding
    QCheckBox *checkBoxDither = nullptr;
    QLabel *labelJpegQuality = nullptr;
    QSpinBox *spinBoxJpegQuality = nullptr;
    QLabel *labelPageOrder = nullptr;
    QComboBox *comboBoxPageOrder = nullptr;
    QLabel *labelSplit = nullptr;
    QComboBox *comboBoxSplit = nullptr; // indexes as SpreadSplit: off, ltr, rtl, rotate, both
    QLabel *labelGamma = nullptr;
    QDoubleSpinBox *spinBoxGamma = nullptr;
    QCheckBox *checkBoxTrim = nullptr;
    QCheckBox *checkBoxLongStrips = nullptr;
    QCheckBox *checkBoxContrast = nullptr;
    QCheckBox *checkBoxColour = nullptr;
    QCheckBox *checkBoxRTL = nullptr;
    QCheckBox *checkBoxEnlarge = nullptr;
    QCheckBox *checkBoxSourceBookmarks = nullptr;
    QLabel *labelBorder = nullptr;
    QComboBox *comboBoxBorder = nullptr; // indexes as PageBorder: white, black, auto
    QCheckBox *checkBoxComicMetadata = nullptr;
    // Beside the dither switch and the JPEG quality: what the documents carry besides their
    // pages, and how large a file may grow.
    QLabel *labelAuthor = nullptr;
    QLineEdit *lineEditAuthor = nullptr;
    QLabel *labelMaxSize = nullptr;
    QSpinBox *spinBoxMaxSize = nullptr; // megabytes (millions of bytes); 0: no limit
    QSpacerItem *verticalSpacer = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    void createPageTreatmentRows();
};

#endif
