#include "configdlg/configdlgform.h"

#include <QDialog>

void ConfigDlgForm::setupForm(QDialog *dialog)
{
    retranslateForm(dialog);
}

void ConfigDlgForm::retranslateForm(QDialog *dialog)
{
    Q_UNUSED(dialog);
}
