// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include "configdlg/configdlg.h"
#include "configdlg/configdlgform.h"
#include "mainwindow/mainwindow.h"
#include "settings/appsettings.h"
#include "settings/presets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// The widgets of a dialog, found by their object names as any caller would.
struct Fields
{
    explicit Fields(QWidget *dialog) :
        comboBoxAS(dialog->findChild<QComboBox *>(QStringLiteral("comboBoxAS"))),
        checkBoxFP(dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxFP"))),
        comboBoxP(dialog->findChild<QComboBox *>(QStringLiteral("comboBoxP"))),
        spinBoxD(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxD"))),
        spinBoxW(dialog->findChild<QSpinBox *>(QStringLiteral("spinBoxW"))),
        spinBoxH(dialog->findChild<QSpinBox *>(QStringLiteral("spinBoxH"))),
        buttonBox(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
    { }
    bool complete() const
    {
        return comboBoxAS && checkBoxFP && comboBoxP && spinBoxD && spinBoxW && spinBoxH
            && buttonBox;
    }
    void ok() const
    {
        buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    void cancel() const
    {
        buttonBox->button(QDialogButtonBox::Cancel)->click();
    }
    void choosePreset(const QString &name) const
    {
        const int index = comboBoxP->findText(name, Qt::MatchExactly);
        QVERIFY2(index >= 0, qPrintable(name));
        comboBoxP->setCurrentIndex(index);
    }

    QComboBox *comboBoxAS;
    QCheckBox *checkBoxFP;
    QComboBox *comboBoxP;
    QDoubleSpinBox *spinBoxD;
    QSpinBox *spinBoxW;
    QSpinBox *spinBoxH;
    QDialogButtonBox *buttonBox;
};

// The visible content of a rich-text label, one line per paragraph.
QString visibleText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

const QString fullscreen = QStringLiteral("iRex iLiad 8\" Fullscreen");

} // namespace

class TestConfigDlg : public QObject
{
    Q_OBJECT

private slots:
    void formRightAfterSetup();
    void formKeepsAGivenObjectName();
    void richTextLabels();
    void opensWithTheRecordsValues();
    void autoSelectMapping_data();
    void autoSelectMapping();
    void pageOrderIsShownAndStored_data();
    void pageOrderIsShownAndStored();
    void presetFillsTheDisplayFields_data();
    void presetFillsTheDisplayFields();
    void presetChoicesThatChangeNothing();
    void everyPresetFillsItsValues();
    void presetList();
    void presetSetsColour_data();
    void presetSetsColour();
    void pageTreatmentsEdited_data();
    void pageTreatmentsEdited();
    void splitFollowsTheReadingDirection_data();
    void splitFollowsTheReadingDirection();
    void valuesAreHeldInTheFieldsRange_data();
    void valuesAreHeldInTheFieldsRange();
    void okAndCancelEndTheModalRun_data();
    void okAndCancelEndTheModalRun();
    void configureEditsTheWindowsSettings();
    void extraSpaceGoesBetweenRowsAndButtons();
    void languageChangeSetsTheTextsAgain();
    void pageEncoding_data();
    void pageEncoding();
    void authorAndSizeLimit_data();
    void authorAndSizeLimit();
};

void TestConfigDlg::formRightAfterSetup()
{
    QDialog dialog;
    ConfigDlgForm form;
    form.setupForm(&dialog);

    QCOMPARE(dialog.objectName(), QStringLiteral("ConfigDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(326, 380));
    QCOMPARE(dialog.minimumSize(), QSize(0, 0));

    const QStringList names = { "verticalLayout", "widget", "verticalLayout_2", "labelAS",
        "comboBoxAS", "labelFP", "checkBoxFP", "labelD", "horizontalLayout_4", "label_4",
        "comboBoxP", "horizontalLayout_3", "label", "spinBoxD", "horizontalLayout_2", "label_2",
        "spinBoxW", "horizontalLayout", "label_3", "spinBoxH", "buttonBox" };
    for (const QString &name : names)
        QVERIFY2(dialog.findChild<QObject *>(name), qPrintable(name));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelAS")), form.labelAS);

    QCOMPARE(form.comboBoxAS->count(), 3);
    QCOMPARE(form.comboBoxAS->itemText(0), QStringLiteral("Rotate Left"));
    QCOMPARE(form.comboBoxAS->itemText(1), QStringLiteral("Rotate Right"));
    QCOMPARE(form.comboBoxAS->itemText(2), QStringLiteral("None"));
    QCOMPARE(form.comboBoxAS->currentIndex(), 0);
    QCOMPARE(form.comboBoxP->count(), 0);
    QVERIFY(!form.checkBoxFP->isChecked());
    QCOMPARE(form.checkBoxFP->text(), QStringLiteral("Fast Preview"));
    QCOMPARE(form.label->text(), QStringLiteral("DPI: "));
    QCOMPARE(form.label_2->text(), QStringLiteral("Width: "));
    QCOMPARE(form.label_3->text(), QStringLiteral("Height: "));

    QCOMPARE(form.spinBoxD->value(), 0.0);
    QCOMPARE(form.spinBoxD->minimum(), 0.0);
    QCOMPARE(form.spinBoxD->maximum(), 1000000.0);
    QCOMPARE(form.spinBoxD->decimals(), 2);
    QCOMPARE(form.spinBoxD->singleStep(), 1.0);
    for (const QSpinBox *box : { form.spinBoxW, form.spinBoxH }) {
        QCOMPARE(box->value(), 0);
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), 1000000);
        QCOMPARE(box->singleStep(), 1);
    }

    QCOMPARE(form.labelAS->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(form.labelAS->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(form.comboBoxAS->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(form.comboBoxAS->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(!form.labelAS->wordWrap());

    // Settings column, gap, buttons; each display row is caption then field, 1 : 5.
    QCOMPARE(dialog.layout(), form.verticalLayout);
    QCOMPARE(form.verticalLayout->count(), 3);
    QCOMPARE(form.verticalLayout->itemAt(0)->widget(), form.widget);
    QCOMPARE(form.verticalLayout->itemAt(1)->spacerItem(), form.verticalSpacer);
    QCOMPARE(form.verticalLayout->itemAt(2)->widget(), form.buttonBox);
    QCOMPARE(form.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(form.verticalSpacer->sizeHint(), QSize(20, 40));
    QCOMPARE(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The display rows are followed by the group of page options.
    QCOMPARE(form.verticalLayout_2->count(), 10);
    QCOMPARE(form.verticalLayout_2->itemAt(9)->widget(), form.groupBoxPages);
    QCOMPARE(form.groupBoxPages->title(), QStringLiteral("Pages"));
    const QList<QHBoxLayout *> rows = { form.horizontalLayout_4, form.horizontalLayout_3,
        form.horizontalLayout_2, form.horizontalLayout };
    const QList<QWidget *> captions = { form.label_4, form.label, form.label_2, form.label_3 };
    const QList<QWidget *> fields = { form.comboBoxP, form.spinBoxD, form.spinBoxW, form.spinBoxH };
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(form.verticalLayout_2->itemAt(5 + row)->layout(), rows.at(row));
        QCOMPARE(rows.at(row)->itemAt(0)->widget(), captions.at(row));
        QCOMPARE(rows.at(row)->itemAt(1)->widget(), fields.at(row));
        QCOMPARE(rows.at(row)->stretch(0), 1);
        QCOMPARE(rows.at(row)->stretch(1), 5);
    }
}

void TestConfigDlg::formKeepsAGivenObjectName()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("SettingsDialog"));
    ConfigDlgForm form;
    form.setupForm(&dialog);
    QCOMPARE(dialog.objectName(), QStringLiteral("SettingsDialog"));
}

void TestConfigDlg::richTextLabels()
{
    QDialog dialog;
    ConfigDlgForm form;
    form.setupForm(&dialog);

    QCOMPARE(visibleText(form.labelAS),
        QStringLiteral("Auto Select Mode:\n"
                       "If selected the application will after loading some pictures\n"
                       "automatically select RL (Rotate Left) or RR (Rotate Right) \n"
                       "for horizontal pictures."));
    QCOMPARE(visibleText(form.labelFP),
        QStringLiteral("Fast Preview:\n"
                       "If checked the application uses a faster but worse algorithm \n"
                       "to scale the preview images."));
    QCOMPARE(visibleText(form.labelD), QStringLiteral("Display Properties:"));
    QCOMPARE(visibleText(form.label_4), QStringLiteral("Preset: "));

    // Headings bold and left-aligned, explanations justified, italics on RL and RR, 8 points.
    for (const QLabel *label : { form.labelAS, form.labelFP, form.labelD, form.label_4 }) {
        QTextDocument document;
        document.setHtml(label->text());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const bool heading = block.blockNumber() == 0 && label != form.label_4;
            const bool explanation = block.blockNumber() > 0;
            QCOMPARE(block.blockFormat().topMargin(), 0.0);
            QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
            QCOMPARE(block.blockFormat().leftMargin(), 0.0);
            QCOMPARE(block.blockFormat().indent(), 0);
            QCOMPARE(bool(block.blockFormat().alignment() & Qt::AlignJustify), explanation);
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                const QString text = fragment.fragment().text();
                QCOMPARE(format.fontPointSize(), 8.0);
                QCOMPARE(format.fontWeight() == 600, heading);
                QCOMPARE(format.fontItalic(),
                    text == QLatin1String("RL") || text == QLatin1String("RR"));
            }
        }
    }
}

void TestConfigDlg::opensWithTheRecordsValues()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);
    QVERIFY(fields.complete());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Paginor"));
    QVERIFY(!dialog.windowIcon().isNull());
    QVERIFY(!dialog.parentWidget());
    QCOMPARE(fields.comboBoxAS->currentText(), QStringLiteral("None"));
    QVERIFY(!fields.checkBoxFP->isChecked());
    QCOMPARE(fields.spinBoxD->value(), 157.52);
    QCOMPARE(fields.spinBoxH->value(), 935);
    QCOMPARE(fields.spinBoxW->value(), 768);
    QCOMPARE(fields.comboBoxP->currentIndex(), 0);
    QCOMPARE(fields.comboBoxP->currentText(), QString());

    settings.fastPreview = true;
    ConfigDlg checked(&settings);
    QVERIFY(Fields(&checked).checkBoxFP->isChecked());
}

void TestConfigDlg::autoSelectMapping_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("chosenIndex"); // -2: leave the choice alone
    QTest::addColumn<int>("stored");

    QTest::newRow("Rotate Left") << int(RotateLeft) << "Rotate Left" << -2 << int(RotateLeft);
    QTest::newRow("Rotate Right") << int(RotateRight) << "Rotate Right" << -2 << int(RotateRight);
    QTest::newRow("None") << int(NoRotation) << "None" << -2 << int(NoRotation);
    QTest::newRow("out of range") << 7 << "None" << -2 << int(NoRotation);
    QTest::newRow("negative") << -1 << "None" << -2 << int(NoRotation);
    QTest::newRow("choose Rotate Left") << int(NoRotation) << "None" << 0 << int(RotateLeft);
    QTest::newRow("choose Rotate Right") << int(NoRotation) << "None" << 1 << int(RotateRight);
    QTest::newRow("choose None") << int(RotateLeft) << "Rotate Left" << 2 << int(NoRotation);
    QTest::newRow("no choice current")
        << int(RotateRight) << "Rotate Right" << -1 << int(NoRotation);
}

void TestConfigDlg::autoSelectMapping()
{
    QFETCH(int, recorded);
    QFETCH(QString, shown);
    QFETCH(int, chosenIndex);
    QFETCH(int, stored);

    AppSettings settings;
    settings.autoSelect = AutoSelectMode(recorded);
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);
    QCOMPARE(fields.comboBoxAS->currentText(), shown);
    if (chosenIndex != -2)
        fields.comboBoxAS->setCurrentIndex(chosenIndex);
    fields.ok();
    QCOMPARE(int(settings.autoSelect), stored);
}

void TestConfigDlg::pageOrderIsShownAndStored_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen"); // empty: leave the choice alone
    QTest::addColumn<int>("stored");

    const QString byName = QStringLiteral("By file name");
    const QString numeric = QStringLiteral("By file name, numbers by value");
    const QString folders = QStringLiteral("Folder by folder, numbers by value");
    QTest::newRow("name") << int(PageOrder::Name) << byName << QString() << int(PageOrder::Name);
    QTest::newRow("numeric") << int(PageOrder::Numeric) << numeric << QString()
                             << int(PageOrder::Numeric);
    QTest::newRow("folders") << int(PageOrder::Folders) << folders << QString()
                             << int(PageOrder::Folders);
    QTest::newRow("choose folders")
        << int(PageOrder::Name) << byName << folders << int(PageOrder::Folders);
    QTest::newRow("choose name") << int(PageOrder::Numeric) << numeric << byName
                                 << int(PageOrder::Name);
}

void TestConfigDlg::pageOrderIsShownAndStored()
{
    QFETCH(int, recorded);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(int, stored);

    AppSettings settings;
    settings.pageOrder = PageOrder(recorded);
    ConfigDlg dialog(&settings);
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxPageOrder"));
    QVERIFY(box);
    // In the Pages group, named for screen readers by its caption.
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxPages"));
    QVERIFY(group && group->isAncestorOf(box));
    auto *caption
        = qobject_cast<QLabel *>(static_cast<QFormLayout *>(group->layout())->labelForField(box));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Page &order:"));
    QCOMPARE(caption->buddy(), box);

    QCOMPARE(box->currentText(), shown);
    if (!chosen.isEmpty())
        box->setCurrentIndex(box->findText(chosen));
    Fields(&dialog).ok();
    QCOMPARE(int(settings.pageOrder), stored);
}

void TestConfigDlg::presetFillsTheDisplayFields_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void TestConfigDlg::presetFillsTheDisplayFields()
{
    QFETCH(bool, confirm);

    AppSettings settings;
    settings.displayDpi = 300;
    settings.displayHeight = 1448;
    settings.displayWidth = 1072;
    settings.fastPreview = true;
    settings.autoSelect = RotateRight;
    settings.lastDirectory = QStringLiteral("/somewhere");
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);

    fields.choosePreset(fullscreen);
    QCOMPARE(fields.spinBoxD->value(), 157.52);
    QCOMPARE(fields.spinBoxH->value(), 1024);
    QCOMPARE(fields.spinBoxW->value(), 768);
    QCOMPARE(settings.displayHeight, 1448); // the record waits for OK

    confirm ? fields.ok() : fields.cancel();
    QCOMPARE(settings.displayDpi, confirm ? 157.52 : 300.0);
    QCOMPARE(settings.displayHeight, confirm ? 1024 : 1448);
    QCOMPARE(settings.displayWidth, confirm ? 768 : 1072);
    QCOMPARE(settings.fastPreview, true);
    QCOMPARE(settings.autoSelect, RotateRight);
    QCOMPARE(settings.lastDirectory, QStringLiteral("/somewhere"));
}

void TestConfigDlg::presetChoicesThatChangeNothing()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);

    fields.choosePreset(fullscreen);
    fields.spinBoxH->setValue(1000);
    fields.choosePreset(fullscreen); // already current: hand edits stay
    QCOMPARE(fields.spinBoxH->value(), 1000);

    fields.comboBoxP->setCurrentIndex(0); // the empty entry brings nothing back
    QCOMPARE(fields.spinBoxD->value(), 157.52);
    QCOMPARE(fields.spinBoxH->value(), 1000);
    QCOMPARE(fields.spinBoxW->value(), 768);

    // A name the dialog does not know clears the display fields.
    fields.comboBoxP->addItem(QStringLiteral("Unknown reader"));
    fields.choosePreset(QStringLiteral("Unknown reader"));
    QCOMPARE(fields.spinBoxD->value(), 0.0);
    QCOMPARE(fields.spinBoxH->value(), 0);
    QCOMPARE(fields.spinBoxW->value(), 0);
}

void TestConfigDlg::everyPresetFillsItsValues()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);
    const QMap<QString, Preset> presets = builtInPresets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        fields.choosePreset(it.key());
        QCOMPARE(fields.spinBoxD->value(), it.value().displayDpi);
        QCOMPARE(fields.spinBoxH->value(), it.value().displayHeight);
        QCOMPARE(fields.spinBoxW->value(), it.value().displayWidth);
    }
}

void TestConfigDlg::presetList()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);
    QStringList listed;
    for (int index = 0; index < fields.comboBoxP->count(); ++index)
        listed << fields.comboBoxP->itemText(index);

    QCOMPARE(listed.value(0), QString());
    listed.removeFirst();
    QVERIFY(std::is_sorted(listed.cbegin(), listed.cend()));
    QCOMPARE(listed, builtInPresets().keys());
    const QStringList expected = { "Amazon Kindle 6\"", "Amazon Kindle Colorsoft 7\"",
        "Amazon Kindle Oasis 7\"", "Amazon Kindle Paperwhite 6.8\"", "Amazon Kindle Paperwhite 7\"",
        "Amazon Kindle Scribe (2025) 11\"", "Amazon Kindle Scribe 10.2\"",
        "Amazon Kindle Scribe Colorsoft 11\"", "Boox Note Air 10.3\"", "Boox Page 7\"",
        "Boox Palma 6.13\"", "Boox Tab Ultra 10.3\"", "Kobo Aura One 7.8\"", "Kobo Clara 6\"",
        "Kobo Clara Colour 6\"", "Kobo Elipsa 10.3\"", "Kobo Forma 8\"", "Kobo Libra 7\"",
        "Kobo Libra Colour 7\"", "Kobo Sage 8\"", "PocketBook Era 7\"", "PocketBook InkPad 7.8\"",
        "PocketBook InkPad Color 3 7.8\"", "PocketBook Verse 6\"", "PocketBook Verse Pro 6\"",
        "Tolino Epos 3 8\"", "Tolino Vision 6 7\"", "iRex iLiad 8\"", "iRex iLiad 8\" Fullscreen",
        "reMarkable 1 10.3\"", "reMarkable 2 10.3\"", "reMarkable Paper Pro 11.8\"",
        "reMarkable Paper Pro Move 7.3\"" };
    QCOMPARE(listed, expected);

    const Preset iliad = builtInPresets().value(QStringLiteral("iRex iLiad 8\""));
    QCOMPARE(iliad.displayDpi, 157.52);
    QCOMPARE(iliad.displayHeight, 935);
    QCOMPARE(iliad.displayWidth, 768);
    const Preset elipsa = builtInPresets().value(QStringLiteral("Kobo Elipsa 10.3\""));
    QCOMPARE(elipsa.displayDpi, 227.0);
    QCOMPARE(elipsa.displayHeight, 1872);
    QCOMPARE(elipsa.displayWidth, 1404);
}

void TestConfigDlg::presetSetsColour_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("dpi");

    QTest::newRow("Kobo Libra Colour")
        << false << "Kobo Libra Colour 7\"" << true << 1264 << 1680 << 300.0;
    QTest::newRow("Kobo Clara Colour")
        << false << "Kobo Clara Colour 6\"" << true << 1072 << 1448 << 300.0;
    QTest::newRow("Kindle Colorsoft")
        << false << "Amazon Kindle Colorsoft 7\"" << true << 1272 << 1696 << 300.0;
    QTest::newRow("Kindle Scribe Colorsoft")
        << false << "Amazon Kindle Scribe Colorsoft 11\"" << true << 1986 << 2648 << 300.0;
    QTest::newRow("reMarkable Paper Pro")
        << false << "reMarkable Paper Pro 11.8\"" << true << 1620 << 2160 << 229.0;
    QTest::newRow("reMarkable Paper Pro Move")
        << false << "reMarkable Paper Pro Move 7.3\"" << true << 954 << 1696 << 264.0;
    QTest::newRow("InkPad Color 3")
        << false << "PocketBook InkPad Color 3 7.8\"" << true << 1404 << 1872 << 300.0;
    QTest::newRow("Paperwhite 7 unticks")
        << true << "Amazon Kindle Paperwhite 7\"" << false << 1272 << 1696 << 300.0;
    QTest::newRow("Scribe 2025") << true << "Amazon Kindle Scribe (2025) 11\"" << false << 1986
                                 << 2648 << 300.0;
    QTest::newRow("PocketBook Verse")
        << true << "PocketBook Verse 6\"" << false << 758 << 1024 << 212.0;
}

void TestConfigDlg::presetSetsColour()
{
    QFETCH(bool, ticked);
    QFETCH(QString, preset);
    QFETCH(bool, colour);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, dpi);

    AppSettings settings;
    settings.pageOptions.treatments.colour = ticked;
    ConfigDlg dialog(&settings);
    const Fields fields(&dialog);
    auto *colourBox = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxColour"));
    QVERIFY(colourBox);
    QCOMPARE(colourBox->isChecked(), ticked);
    fields.choosePreset(preset);
    QCOMPARE(colourBox->isChecked(), colour);
    QCOMPARE(fields.spinBoxW->value(), width);
    QCOMPARE(fields.spinBoxH->value(), height);
    QCOMPARE(fields.spinBoxD->value(), dpi);
    fields.comboBoxP->setCurrentIndex(0); // the empty entry leaves the box as it is
    QCOMPARE(colourBox->isChecked(), colour);
    fields.ok();
    QCOMPARE(settings.pageOptions.treatments.colour, colour);
}

void TestConfigDlg::pageTreatmentsEdited_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Every treatment is shown from the record, edited, and stored only on OK.
void TestConfigDlg::pageTreatmentsEdited()
{
    QFETCH(bool, confirm);

    AppSettings settings;
    settings.pageOptions.treatments.splitSpreads = SpreadSplit::RightToLeft;
    settings.pageOptions.treatments.autoContrast = true;
    settings.pageOptions.treatments.gamma = 0.75;
    settings.pageOptions.treatments.rightToLeft = true;
    const PageTreatments before = settings.pageOptions.treatments;
    ConfigDlg dialog(&settings);
    auto *split = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxSplit"));
    auto *gamma = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxGamma"));
    const auto box
        = [&](const char *name) { return dialog.findChild<QCheckBox *>(QLatin1String(name)); };
    QVERIFY(split && gamma && box("checkBoxTrim") && box("checkBoxContrast")
        && box("checkBoxColour") && box("checkBoxRTL") && box("checkBoxEnlarge")
        && box("checkBoxLongStrips"));
    QVERIFY(dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxPages"))->isAncestorOf(split));
    QCOMPARE(split->currentIndex(), 2);
    QCOMPARE(gamma->value(), 0.75);
    QVERIFY(!box("checkBoxTrim")->isChecked() && box("checkBoxContrast")->isChecked()
        && !box("checkBoxColour")->isChecked() && box("checkBoxRTL")->isChecked()
        && box("checkBoxEnlarge")->isChecked() && !box("checkBoxLongStrips")->isChecked());
    QCOMPARE(gamma->minimum(), 0.5);
    QCOMPARE(gamma->maximum(), 2.0);

    split->setCurrentIndex(1);
    gamma->setValue(1.6);
    box("checkBoxTrim")->setChecked(true);
    box("checkBoxContrast")->setChecked(false);
    box("checkBoxColour")->setChecked(true);
    box("checkBoxEnlarge")->setChecked(false);
    box("checkBoxLongStrips")->setChecked(true);
    confirm ? Fields(&dialog).ok() : Fields(&dialog).cancel();

    PageTreatments expected = before;
    if (confirm) {
        expected.splitSpreads = SpreadSplit::LeftToRight;
        expected.gamma = 1.6;
        expected.trimMargins = true;
        expected.autoContrast = false;
        expected.colour = true;
        expected.enlarge = false;
        expected.longStrips = true;
    }
    QVERIFY(settings.pageOptions.treatments == expected);
}

void TestConfigDlg::splitFollowsTheReadingDirection_data()
{
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("followed");

    const int off = int(SpreadSplit::Off);
    const int ltr = int(SpreadSplit::LeftToRight);
    const int rtl = int(SpreadSplit::RightToLeft);
    QTest::newRow("ltr, to right to left") << ltr << true << rtl;
    QTest::newRow("rtl, to left to right") << rtl << false << ltr;
    QTest::newRow("rtl, to right to left") << rtl << true << rtl;
    QTest::newRow("off stays off") << off << true << off;
}

void TestConfigDlg::splitFollowsTheReadingDirection()
{
    QFETCH(int, split);
    QFETCH(bool, rightToLeft);
    QFETCH(int, followed);

    AppSettings settings;
    settings.pageOptions.treatments.rightToLeft = !rightToLeft;
    ConfigDlg dialog(&settings);
    auto *splitBox = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxSplit"));
    auto *directionBox = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxRTL"));
    splitBox->setCurrentIndex(split);
    directionBox->click();
    QCOMPARE(directionBox->isChecked(), rightToLeft);
    QCOMPARE(splitBox->currentIndex(), followed);

    // A split chosen after the direction is the user's own.
    splitBox->setCurrentIndex(int(SpreadSplit::LeftToRight));
    Fields(&dialog).ok();
    QCOMPARE(settings.pageOptions.treatments.splitSpreads, SpreadSplit::LeftToRight);
    QCOMPARE(settings.pageOptions.treatments.rightToLeft, rightToLeft);
}

void TestConfigDlg::valuesAreHeldInTheFieldsRange_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("shownDpi");
    QTest::addColumn<int>("shownHeight");
    QTest::addColumn<int>("shownWidth");

    QTest::newRow("more decimals") << 123.456 << 935 << 768 << 123.46 << 935 << 768;
    QTest::newRow("rounded down") << 157.5249 << 935 << 768 << 157.52 << 935 << 768;
    QTest::newRow("above the maximum") << 1e7 << 2000000 << 1000001 << 1e6 << 1000000 << 1000000;
    QTest::newRow("below zero") << -0.5 << -1 << -768 << 0.0 << 0 << 0;
    QTest::newRow("zero") << 0.0 << 0 << 0 << 0.0 << 0 << 0;
}

void TestConfigDlg::valuesAreHeldInTheFieldsRange()
{
    QFETCH(double, dpi);
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(double, shownDpi);
    QFETCH(int, shownHeight);
    QFETCH(int, shownWidth);

    AppSettings settings;
    settings.displayDpi = dpi;
    settings.displayHeight = height;
    settings.displayWidth = width;
    {
        ConfigDlg dialog(&settings);
        const Fields fields(&dialog);
        QCOMPARE(fields.spinBoxD->value(), shownDpi);
        QCOMPARE(fields.spinBoxD->text(), QString::number(shownDpi, 'f', 2));
        QCOMPARE(fields.spinBoxH->value(), shownHeight);
        QCOMPARE(fields.spinBoxW->value(), shownWidth);
        fields.cancel();
    }
    QCOMPARE(settings.displayDpi, dpi); // exactly, not rounded
    QCOMPARE(settings.displayHeight, height);
    QCOMPARE(settings.displayWidth, width);

    ConfigDlg dialog(&settings);
    Fields(&dialog).ok();
    QCOMPARE(settings.displayDpi, shownDpi);
    QCOMPARE(settings.displayHeight, shownHeight);
    QCOMPARE(settings.displayWidth, shownWidth);
}

void TestConfigDlg::okAndCancelEndTheModalRun_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("stored");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << 1234;
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << 935;
}

void TestConfigDlg::okAndCancelEndTheModalRun()
{
    QFETCH(int, button);
    QFETCH(int, stored);

    AppSettings settings;
    ConfigDlg dialog(&settings);
    bool clicked = false;
    TestUtils::onNextModal([&](QWidget *modal) {
        if (modal != &dialog)
            return modal->close(), void();
        const Fields fields(modal);
        fields.spinBoxH->setValue(1234);
        fields.buttonBox->button(QDialogButtonBox::StandardButton(button))->click();
        clicked = true;
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(clicked);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.displayHeight, stored);
}

void TestConfigDlg::configureEditsTheWindowsSettings()
{
    QTemporaryDir sandbox;
    const QString configPath = sandbox.filePath(QStringLiteral("config.ini"));
    QPointer<QWidget> opened;
    bool wasModal = false;
    {
        MainWindow window(configPath);
        TestUtils::onNextModal([&](QWidget *modal) {
            opened = modal;
            wasModal = modal->inherits("ConfigDlg") && modal->isModal() && !modal->parentWidget();
            const Fields fields(modal);
            if (!fields.complete())
                return modal->close(), void();
            fields.comboBoxAS->setCurrentIndex(1);
            fields.checkBoxFP->setChecked(true);
            fields.choosePreset(fullscreen);
            fields.ok();
        });
        // The dialog outlives its modal run and goes once control is back in the event loop.
        bool aliveAfterRun = false;
        TestUtils::runFromEventLoop([&] {
            window.configure();
            aliveAfterRun = !opened.isNull();
        });
        QVERIFY(wasModal);
        QVERIFY(aliveAfterRun);
        QTRY_VERIFY(opened.isNull());

        // A second run starts from the values just stored.
        bool reopenedWithStoredValues = false;
        TestUtils::onNextModal([&](QWidget *modal) {
            const Fields fields(modal);
            reopenedWithStoredValues = fields.complete() && fields.spinBoxH->value() == 1024
                && fields.comboBoxAS->currentIndex() == 1 && fields.checkBoxFP->isChecked()
                && fields.comboBoxP->currentIndex() == 0;
            modal->close();
        });
        TestUtils::runFromEventLoop([&] { window.configure(); });
        QVERIFY(reopenedWithStoredValues);
    }

    const AppSettings saved = loadSettings(configPath);
    QCOMPARE(saved.autoSelect, RotateRight);
    QCOMPARE(saved.fastPreview, true);
    QCOMPARE(saved.displayHeight, 1024);
    QCOMPARE(saved.displayWidth, 768);
    QCOMPARE(saved.displayDpi, 157.52);
}

void TestConfigDlg::extraSpaceGoesBetweenRowsAndButtons()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    dialog.resize(700, 900);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *rows = dialog.findChild<QWidget *>(QStringLiteral("widget"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const QMargins margins = dialog.layout()->contentsMargins();
    QCOMPARE(rows->y(), margins.top());
    QCOMPARE(rows->height(), rows->sizeHint().height());
    QCOMPARE(buttons->geometry().bottom(), dialog.height() - 1 - margins.bottom());
    QVERIFY(buttons->y() - rows->geometry().bottom() > 300);

    const QStringList captions = { "label_4", "label", "label_2", "label_3" };
    const QStringList fields = { "comboBoxP", "spinBoxD", "spinBoxW", "spinBoxH" };
    for (int row = 0; row < captions.size(); ++row) {
        const QWidget *caption = dialog.findChild<QWidget *>(captions.at(row));
        const QWidget *field = dialog.findChild<QWidget *>(fields.at(row));
        QCOMPARE(caption->y() + caption->height() / 2, field->y() + field->height() / 2);
        QVERIFY2(qAbs(field->width() - 5 * caption->width()) <= 6,
            qPrintable(QStringLiteral("%1: %2 : %3")
                           .arg(captions.at(row))
                           .arg(caption->width())
                           .arg(field->width())));
    }
}

void TestConfigDlg::languageChangeSetsTheTextsAgain()
{
    AppSettings settings;
    ConfigDlg dialog(&settings);
    auto *caption = dialog.findChild<QLabel *>(QStringLiteral("label"));
    caption->setText(QStringLiteral("stale"));
    auto *split = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxSplit"));
    split->setCurrentIndex(2);
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &languageChange);
    QCOMPARE(caption->text(), QStringLiteral("DPI: "));
    QCOMPARE(split->count(), 5);
    QCOMPARE(split->currentIndex(), 2); // the texts change, the choice stays
}

void TestConfigDlg::pageEncoding_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("ditherEnabled");
    QTest::addColumn<bool>("qualityEnabled");

    QTest::newRow("lossless") << int(PageEncoding::Lossless) << false << false;
    QTest::newRow("gray16") << int(PageEncoding::Gray16) << true << false;
    QTest::newRow("jpeg") << int(PageEncoding::Jpeg) << false << true;
}

void TestConfigDlg::pageEncoding()
{
    QFETCH(int, chosen);
    QFETCH(bool, ditherEnabled);
    QFETCH(bool, qualityEnabled);

    AppSettings settings;
    settings.pageOptions.encoding = PageEncoding::Gray16;
    settings.pageOptions.jpegQuality = 70;
    ConfigDlg dialog(&settings);
    auto *encoding = dialog.findChild<QComboBox *>(QStringLiteral("comboBoxEncoding"));
    auto *dither = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxDither"));
    auto *quality = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxJpegQuality"));
    QVERIFY(encoding && dither && quality);
    QCOMPARE(encoding->parentWidget()->objectName(), QStringLiteral("groupBoxPages"));
    QCOMPARE(encoding->count(), 3);
    QCOMPARE(encoding->currentIndex(), int(PageEncoding::Gray16));
    QCOMPARE(quality->value(), 70);

    encoding->setCurrentIndex(chosen);
    QCOMPARE(dither->isEnabled(), ditherEnabled);
    QCOMPARE(quality->isEnabled(), qualityEnabled);
    dither->setChecked(true);
    quality->setValue(55);
    Fields(&dialog).ok();
    QCOMPARE(int(settings.pageOptions.encoding), chosen);
    QCOMPARE(settings.pageOptions.dither, true);
    QCOMPARE(settings.pageOptions.jpegQuality, 55);
}

void TestConfigDlg::authorAndSizeLimit_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("typed"); // megabytes; -1: the field is left alone
    QTest::addColumn<qint64>("saved");

    QTest::newRow("no limit") << qint64(0) << "No limit" << -1 << qint64(0);
    QTest::newRow("whole megabytes") << qint64(50000000) << "50 MB" << -1 << qint64(50000000);
    QTest::newRow("bytes written by hand stay unless changed")
        << qint64(1234567) << "2 MB" << -1 << qint64(1234567);
    QTest::newRow("a limit set") << qint64(0) << "No limit" << 100 << qint64(100000000);
    QTest::newRow("the limit taken away") << qint64(50000000) << "50 MB" << 0 << qint64(0);
    // Rounding up to whole megabytes must not overflow at the end of the 64-bit range.
    const qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("the largest limit there is") << most << "100000 MB" << -1 << most;
}

void TestConfigDlg::authorAndSizeLimit()
{
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QFETCH(int, typed);
    QFETCH(qint64, saved);

    AppSettings settings;
    settings.maxFileSize = stored;
    settings.author = QStringLiteral("Ann");
    ConfigDlg dialog(&settings);
    auto *author = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditAuthor"));
    auto *limit = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxMaxSize"));
    QVERIFY(author && limit);
    QCOMPARE(limit->parentWidget()->objectName(), QStringLiteral("groupBoxPages"));
    QCOMPARE(author->text(), QStringLiteral("Ann"));
    QCOMPARE(limit->text(), shown);

    author->setText(QStringLiteral("Zoë"));
    if (typed >= 0)
        limit->setValue(typed);
    Fields(&dialog).ok();
    QCOMPARE(settings.author, QStringLiteral("Zoë"));
    QCOMPARE(settings.maxFileSize, saved);
}

PAGINOR_TEST_MAIN(TestConfigDlg)
#include "tst_configdlg.moc"
