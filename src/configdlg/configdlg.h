#ifndef CONFIGDLG_H
#define CONFIGDLG_H

#include <QDialog>

struct AppSettings;
class ConfigDlgForm;

class ConfigDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigDlg(AppSettings *settings, QWidget *parent = nullptr);
    ~ConfigDlg() override;

private:
    AppSettings *settings;
    ConfigDlgForm *form;
};

#endif
