#ifndef CONFIGDLGFORM_H
#define CONFIGDLGFORM_H

class QDialog;

class ConfigDlgForm
{
public:
    void setupForm(QDialog *dialog);
    void retranslateForm(QDialog *dialog);
};

#endif
