#include "configdlg/configdlg.h"

#include "configdlg/configdlgform.h"

ConfigDlg::ConfigDlg(AppSettings *settings, QWidget *parent)
    : QDialog(parent), settings(settings), form(new ConfigDlgForm)
{
    form->setupForm(this);
}

ConfigDlg::~ConfigDlg()
{
    delete form;
}
