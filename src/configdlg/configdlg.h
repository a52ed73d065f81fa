// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONFIGDLG_H
#define CONFIGDLG_H

#include "settings/presets.h"

#include <QDialog>
#include <QMap>

struct AppSettings;
struct PageTreatments;
class ConfigDlgForm;

// Edits the user settings of the record it is given; OK writes them into it, nothing else does.
class ConfigDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigDlg(AppSettings *settings, QWidget *parent = nullptr);
    ~ConfigDlg() override;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void loadPresets();
    void save();
    void setPreset(const QString &text);

private:
    void showTreatments(const PageTreatments &treatments);
    void fitToScreen();
    PageTreatments shownTreatments() const;

    AppSettings *settings;
    QMap<QString, Preset> presets;
    ConfigDlgForm *form;
};

#endif
