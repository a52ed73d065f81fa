// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clihelp.h"

#include "cli/clioptions.h"
#include "cli/clioptiontable.h"
#include "cli/clisettingsfile.h"
#include "pictures/archivereading.h"
#include "pictures/folderwalk.h"

#include <QDir>

namespace {

constexpr int lineWidth = 79;
constexpr int descriptionColumn = 30;

// `text` filled into lines of at most `width` characters, each after `indent` spaces.
QString filled(const QString &text, int indent, int width = lineWidth)
{
    QString result;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            result += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        result += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return result;
}

// "-o, --output <OUTPUT.pdf>", "--trim-margins, --no-trim-margins".
QString optionForms(const CliOption &option)
{
    QStringList forms;
    QString positive = option.longForm();
    if (!option.shortName.isNull())
        positive = QStringLiteral("-%1, %2").arg(option.shortName).arg(positive);
    if (option.kind == CliOption::Kind::Value)
        positive += QStringLiteral(" <%1>").arg(option.valueName);
    forms << positive;
    if (option.hasNegativeForm()) {
        if (option.offFirst)
            forms.prepend(option.negativeForm());
        else
            forms.append(option.negativeForm());
    }
    return forms.join(QStringLiteral(", "));
}

// The option as it would give the value in force: "--encoding lossless", "--no-colour".
QString optionInForce(const CliOption &option, const CliOptions &options)
{
    if (option.kind == CliOption::Kind::Switch)
        return option.isOn(options) ? option.longForm() : option.negativeForm();
    const QString value = option.valueOf(options);
    if (value.isEmpty())
        return option.negativeForm();
    return QStringLiteral("%1 %2").arg(option.longForm(), value);
}

} // namespace

QString cliUsage()
{
    return QStringLiteral("Usage: paginor-cli [options] -o OUTPUT.pdf INPUT...\n"
                          "       paginor-cli [options] --each -o FOLDER INPUT...\n"
                          "       paginor-cli --list-presets | --help | --version\n");
}

QString cliDescription()
{
    return QStringLiteral(
        "Turns pictures into one PDF laid out for an e-book reader's display: one picture a "
        "page, turned as asked, fitted and centred, the page the size of the display. INPUT is "
        "any mix of picture files, archives (%1) and folders; a folder is searched with all "
        "folders below it for %2 %3. The settings the window saves (display, turning, order, "
        "page treatments, encoding) are read from its settings file, and every option given "
        "wins over them for this run; each switch has a --no- form to turn it off.")
        .arg(archiveFilePatterns(), imageFilterPatterns(), comicArchivePatterns());
}

QString settingsFileDescription(const CliOptions &options)
{
    if (options.noConfig)
        return QStringLiteral("none (--no-config)");
    if (options.configFile)
        return QStringLiteral("\"%1\" (--config)")
            .arg(QDir::toNativeSeparators(*options.configFile));
    QString saved;
    const QString read = windowSettingsFile(&saved);
    if (read.isEmpty())
        return QStringLiteral("none yet, so the defaults; the window saves its settings in \"%1\"")
            .arg(QDir::toNativeSeparators(saved));
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(read));
}

QString cliHelpText(const CliOptions &options)
{
    QString text = cliUsage() + QLatin1Char('\n') + filled(cliDescription(), 0);
    for (const CliSection section :
        { CliSection::Output, CliSection::Display, CliSection::Pages, CliSection::Storage,
            CliSection::Order, CliSection::Series, CliSection::Settings, CliSection::Running }) {
        text += QLatin1Char('\n') + cliSectionTitle(section) + QStringLiteral(":\n");
        for (const CliOption &option : cliOptionTable()) {
            if (option.section != section)
                continue;
            QString help = option.help;
            if (!option.clearHelp.isEmpty())
                help += QStringLiteral(" %1: %2").arg(option.negativeForm(), option.clearHelp);
            const QString forms = QStringLiteral("  ") + optionForms(option);
            if (forms.size() + 2 > descriptionColumn) {
                text += forms + QLatin1Char('\n') + filled(help, descriptionColumn);
            } else {
                // The first line of the description beside the option.
                const QString description = filled(help, descriptionColumn);
                text += forms.leftJustified(descriptionColumn) + description.mid(descriptionColumn);
            }
        }
        if (section == CliSection::Settings)
            text += filled(
                QStringLiteral("Settings file read: %1.").arg(settingsFileDescription(options)), 2);
    }
    text += QStringLiteral("\nExit status:\n");
    for (const CliExitStatus &exit : cliExitStatuses())
        text += QStringLiteral("  %1").arg(exit.status).leftJustified(5)
            + filled(exit.meaning, 5).mid(5);
    text += filled(QStringLiteral("With --each, the worst of the books' statuses (1 and 2 over 3 "
                                  "over 0)."),
        2);
    return text;
}

QString settingsReport(const CliOptions &options)
{
    QString file = QStringLiteral("none, so the defaults");
    if (options.noConfig)
        file = QStringLiteral("none (--no-config)");
    else if (!options.settingsFileRead.isEmpty())
        file = QStringLiteral("\"%1\"%2")
                   .arg(QDir::toNativeSeparators(options.settingsFileRead),
                       options.configFile ? QStringLiteral(" (--config)") : QString());
    QString report = QStringLiteral("paginor-cli: settings file: %1\n").arg(file);
    for (const CliOption &option : cliOptionTable()) {
        if (option.settingsKey.isEmpty())
            continue;
        QString origin = options.origins.value(option.settingsKey);
        if (origin.isEmpty())
            origin = QStringLiteral("the default");
        else if (!origin.startsWith(QLatin1String("--")))
            origin = QStringLiteral("%1 in %2").arg(option.settingsKey, origin);
        report
            += QStringLiteral("paginor-cli: %1 (%2)\n").arg(optionInForce(option, options), origin);
    }
    return report;
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1000 * 1000)
        return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
    if (bytes >= 1000)
        return QStringLiteral("%1 KB").arg(bytes / 1e3, 0, 'f', 1);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString writtenSummary(
    int pages, const QString &target, int parts, qint64 bytes, qint64 milliseconds, int books)
{
    QString what = QStringLiteral("%1 %2").arg(pages).arg(
        pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
    if (books > 0)
        what += QStringLiteral(" in %1 %2")
                    .arg(books)
                    .arg(books == 1 ? QStringLiteral("book") : QStringLiteral("books"));
    QString where = QDir::toNativeSeparators(target);
    if (parts > 1)
        where += QStringLiteral(" in %1 parts").arg(parts);
    return QStringLiteral("Wrote %1 to %2 (%3) in %4 s\n")
        .arg(what, where, sizeText(bytes))
        .arg(milliseconds / 1000.0, 0, 'f', 1);
}
