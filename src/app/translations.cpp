// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

void installTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Without any translation "%n page(s)" would read "1 page(s)": English stands in for every
    // language that has none of its own.
    if (translator->load(
            QLocale(), QStringLiteral("paginor"), QStringLiteral("_"), QStringLiteral(":/i18n"))
        || translator->load(QStringLiteral(":/i18n/paginor_en")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
