// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clidocs.h"

#include "cli/clihelp.h"
#include "cli/clioptiontable.h"
#include "settings/presets.h"

#include <QRegularExpression>

namespace {

const char *const generatedNote
    = ".\\\" SPDX-License-Identifier: GPL-3.0-or-later\n"
      ".\\\" Made from paginor-cli's option table when Paginor is built; do not edit.\n";

// Text for a man page: backslashes kept, the dashes of options made minus signs (so that they
// can be copied into a terminal), and a line never taken for a request.
QString roff(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    static const QRegularExpression optionWord(QStringLiteral("(^|[\\s(\"'])(-[-\\w]*)"));
    QString result;
    qsizetype from = 0;
    for (auto match = optionWord.globalMatch(escaped); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        result += escaped.mid(from, found.capturedStart(2) - from);
        result += found.captured(2).replace(QLatin1Char('-'), QStringLiteral("\\-"));
        from = found.capturedEnd(2);
    }
    result += escaped.mid(from);
    result.replace(QStringLiteral("\n."), QStringLiteral("\n\\&."));
    result.replace(QStringLiteral("\n'"), QStringLiteral("\n\\&'"));
    if (result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char('\'')))
        result.prepend(QStringLiteral("\\&"));
    return result;
}

QString bold(const QString &text)
{
    return QStringLiteral("\\fB%1\\fR").arg(roff(text));
}

QString italic(const QString &text)
{
    return QStringLiteral("\\fI%1\\fR").arg(roff(text));
}

// The tag of an option's paragraph: "-o, --output OUTPUT.pdf".
QString optionTag(const CliOption &option)
{
    QStringList forms;
    QString positive = bold(option.longForm());
    if (!option.shortName.isNull())
        positive = bold(QStringLiteral("-") + option.shortName) + QStringLiteral(", ") + positive;
    if (option.kind == CliOption::Kind::Value)
        positive += QLatin1Char(' ') + italic(option.valueName);
    forms << positive;
    if (option.hasNegativeForm()) {
        if (option.offFirst)
            forms.prepend(bold(option.negativeForm()));
        else
            forms.append(bold(option.negativeForm()));
    }
    return forms.join(QStringLiteral(", "));
}

QString optionsSection()
{
    QString page = QStringLiteral(".SH OPTIONS\n");
    for (const CliSection section :
        { CliSection::Output, CliSection::Display, CliSection::Pages, CliSection::Storage,
            CliSection::Order, CliSection::Series, CliSection::Settings, CliSection::Running }) {
        page += QStringLiteral(".SS \"%1\"\n").arg(cliSectionTitle(section));
        for (const CliOption &option : cliOptionTable()) {
            if (option.section != section)
                continue;
            page += QStringLiteral(".TP\n") + optionTag(option) + QLatin1Char('\n');
            QString help = option.help;
            if (!option.clearHelp.isEmpty())
                help += QStringLiteral(" %1: %2").arg(option.negativeForm(), option.clearHelp);
            if (!option.settingsKey.isEmpty())
                help += QStringLiteral(" Overrides %1 of the settings file for this run.")
                            .arg(option.settingsKey);
            page += roff(help) + QLatin1Char('\n');
        }
    }
    return page;
}

// The settings files, in the order they are looked for; `forTool` adds --config.
QString filesSection(bool forTool)
{
    QString page = QStringLiteral(".SH FILES\n");
    page += roff(forTool ? QStringLiteral("The settings are read from the first of these that "
                                          "applies; paginor-cli never writes one:")
                         : QStringLiteral("The settings are read at start and saved at exit in "
                                          "the first of these that applies:"))
        + QLatin1Char('\n');
    int step = 1;
    const auto item = [&page, &step](const QString &text) {
        page += QStringLiteral(".IP %1. 4\n").arg(step++) + text + QLatin1Char('\n');
    };
    if (forTool)
        item(roff(QStringLiteral("The file given with --config FILE; none at all with "
                                 "--no-config.")));
    item(italic(QStringLiteral("config.ini"))
        + roff(QStringLiteral(" beside the program, when its folder can be written (a portable "
                              "copy), or when it exists and the user's copy below does not.")));
    item(italic(QStringLiteral("$XDG_CONFIG_HOME/Orlventa/Paginor/config.ini"))
        + roff(QStringLiteral(" (") + QStringLiteral("~/.config/Orlventa/Paginor/config.ini")
            + QStringLiteral(" when XDG_CONFIG_HOME is not set), for an installed copy, whose "
                             "folder cannot be written.")));
    page += QStringLiteral(".PP\n")
        + roff(QStringLiteral(
            "Without a settings file the defaults are used. A settings path that is not a "
            "regular file (a named pipe, a folder, a link to a device or to nothing) is never "
            "opened; it is named on standard error, or in the status bar of the window."))
        + QLatin1Char('\n');
    if (forTool)
        page += roff(QStringLiteral("paginor-cli --help names the file it would read, and -v "
                                    "says where each setting of a run came from."))
            + QLatin1Char('\n');
    else
        page += QStringLiteral(".TP\n")
            + italic(QStringLiteral("$XDG_DATA_HOME/Orlventa/Paginor/last-list.json"))
            + QLatin1Char('\n')
            + roff(QStringLiteral("The list as it was when the window closed (~/.local/share "
                                  "when XDG_DATA_HOME is not set), brought back by Restore the "
                                  "last list."))
            + QLatin1Char('\n');
    return page;
}

QString header(
    const QString &name, const QString &summary, const QString &version, const QString &date)
{
    return QLatin1String(generatedNote)
        + QStringLiteral(".TH %1 1 \"%2\" \"Paginor %3\" \"User Commands\"\n")
              .arg(name.toUpper(), date, version)
        // No hyphens put into option names and keys where lines break.
        + QStringLiteral(".nh\n.ad l\n")
        + QStringLiteral(".SH NAME\n%1 \\- %2\n").arg(roff(name), roff(summary));
}

// A shell word in single quotes.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString cliManPage(const QString &version, const QString &date)
{
    QString page = header(QStringLiteral("paginor-cli"),
        QStringLiteral("turn pictures into a PDF laid out for an e-book reader"), version, date);
    page += QStringLiteral(".SH SYNOPSIS\n");
    page += bold(QStringLiteral("paginor-cli")) + QStringLiteral(" [")
        + italic(QStringLiteral("options")) + QStringLiteral("] ") + bold(QStringLiteral("-o"))
        + QLatin1Char(' ') + italic(QStringLiteral("OUTPUT.pdf")) + QLatin1Char(' ')
        + italic(QStringLiteral("INPUT")) + QStringLiteral("...\n.br\n");
    page += bold(QStringLiteral("paginor-cli")) + QStringLiteral(" [")
        + italic(QStringLiteral("options")) + QStringLiteral("] ")
        + bold(QStringLiteral("--each -o")) + QLatin1Char(' ') + italic(QStringLiteral("FOLDER"))
        + QLatin1Char(' ') + italic(QStringLiteral("INPUT")) + QStringLiteral("...\n.br\n");
    page += bold(QStringLiteral("paginor-cli --list-presets")) + QStringLiteral(" | ")
        + bold(QStringLiteral("--help")) + QStringLiteral(" | ") + bold(QStringLiteral("--version"))
        + QLatin1Char('\n');
    page += QStringLiteral(".SH DESCRIPTION\n") + roff(cliDescription()) + QLatin1Char('\n');
    page += QStringLiteral(".PP\n")
        + roff(QStringLiteral(
            "An option given twice, or a switch and its --no- form, counts as given last. A "
            "preset sets the display before --width, --height and --dpi change one value of it, "
            "in whatever order they come. After a run a summary such as \"Wrote 120 pages to "
            "book.pdf (14.2 MB) in 3.1 s\" goes to standard error, unless -q is given; with "
            "--each each book also gets a line on standard output."))
        + QLatin1Char('\n');
    page += optionsSection();
    page += QStringLiteral(".SH \"EXIT STATUS\"\n");
    for (const CliExitStatus &exit : cliExitStatuses())
        page += QStringLiteral(".TP\n") + bold(QString::number(exit.status)) + QLatin1Char('\n')
            + roff(exit.meaning) + QLatin1Char('\n');
    page += QStringLiteral(".PP\n")
        + roff(QStringLiteral("With --each, the worst of the books' statuses: 1 and 2 over 3 "
                              "over 0."))
        + QLatin1Char('\n');
    page += filesSection(true);
    page += QStringLiteral(".SH ENVIRONMENT\n.TP\n")
        + bold(QStringLiteral("PAGINOR_CLI_QT_WARNINGS")) + QLatin1Char('\n')
        + roff(QStringLiteral("Set to 1 to let the picture libraries' own complaints about a "
                              "file through to standard error; the tool names every picture it "
                              "cannot read in any case."))
        + QLatin1Char('\n');
    page += QStringLiteral(".SH EXAMPLES\n");
    const struct
    {
        const char *what;
        const char *command;
    } examples[] = {
        { "A chapter of scans for a Kobo Libra (a preset's name in any case, or its start):",
            "paginor-cli --preset 'kobo libra 7' -o 'Chapter 01.pdf' chapter01/" },
        { "A whole series, one book per chapter folder or comic archive, leaving the books "
          "already made:",
            "paginor-cli --preset 'kobo sage' --each --skip-existing \\\n    -o books/ series/" },
        { "A book cut into parts of at most 50 MB, to send by mail, with JPEG pages:",
            "paginor-cli --encoding jpeg --max-size 50M -o book.pdf scans/" },
        { "A run without the window's trimming, whatever its settings say, showing where each "
          "setting came from:",
            "paginor-cli -v --no-trim-margins -o book.pdf scans/" },
    };
    for (const auto &example : examples)
        page += QStringLiteral(".PP\n") + roff(QString::fromUtf8(example.what))
            + QStringLiteral("\n.PP\n.RS 4\n.EX\n") + roff(QString::fromUtf8(example.command))
            + QStringLiteral("\n.EE\n.RE\n");
    page += QStringLiteral(".SH \"SEE ALSO\"\n") + bold(QStringLiteral("paginor"))
        + QStringLiteral("(1)\n");
    return page;
}

QString windowManPage(const QString &version, const QString &date)
{
    QString page = header(QStringLiteral("paginor"),
        QStringLiteral("turn pictures into a PDF laid out for an e-book reader's screen"), version,
        date);
    page += QStringLiteral(".SH SYNOPSIS\n") + bold(QStringLiteral("paginor")) + QLatin1Char('\n');
    page += QStringLiteral(".SH DESCRIPTION\n")
        + roff(QStringLiteral(
            "Paginor turns a list of pictures into one PDF laid out for the screen of an e-book "
            "reader: every picture on its own page, turned a quarter turn where you marked it, "
            "fitted and centred, and the page exactly the size of the reader's display. Open "
            "Images (I) and Open Folder (F) fill the list, and so do pictures, folders, comic "
            "archives and PDFs (a row per page) dropped on it; Start (S) writes the PDF; "
            "Configure (C) sets the display, "
            "with presets for common readers, and how pages are made and stored."))
        + QStringLiteral("\n.PP\n")
        + roff(QStringLiteral(
            "The program takes no options of its own; Qt's standard options, such as -platform, "
            "are accepted. paginor-cli does the same job from a terminal, with the same "
            "settings."))
        + QLatin1Char('\n');
    page += QStringLiteral(".SH \"EXIT STATUS\"\n")
        + roff(QStringLiteral("0 once the window is closed.")) + QLatin1Char('\n');
    page += filesSection(false);
    page += QStringLiteral(".SH \"SEE ALSO\"\n") + bold(QStringLiteral("paginor-cli"))
        + QStringLiteral("(1)\n");
    return page;
}

QString bashCompletion()
{
    QStringList options;
    QStringList valueOptions;
    QString wordCases;
    QStringList fileOptions;
    QStringList presetOptions;
    for (const CliOption &option : cliOptionTable()) {
        QStringList names { option.longForm() };
        if (!option.shortName.isNull())
            names << QStringLiteral("-") + option.shortName;
        options << option.longForm();
        if (option.hasNegativeForm())
            options << option.negativeForm();
        if (option.kind != CliOption::Kind::Value)
            continue;
        const QString pattern = names.join(QLatin1Char('|'));
        switch (option.completion) {
        case CliCompletion::Words:
            wordCases += QStringLiteral("    %1) words=%2 ;;\n")
                             .arg(pattern, shellQuoted(option.words.join(QLatin1Char(' '))));
            break;
        case CliCompletion::Presets:
            presetOptions << names;
            break;
        case CliCompletion::Files:
        case CliCompletion::Folders:
            fileOptions << names;
            break;
        case CliCompletion::None:
            valueOptions << names; // a number or a text: nothing to offer
            break;
        }
    }
    QStringList presets;
    for (const QString &name : builtInPresets().keys())
        presets << shellQuoted(name);

    QString script = QStringLiteral(
        "# SPDX-License-Identifier: GPL-3.0-or-later\n"
        "# bash completion for paginor-cli, made from its option table when Paginor is built.\n"
        "\n"
        "_paginor_cli_presets=(\n");
    for (const QString &preset : std::as_const(presets))
        script += QStringLiteral("    %1\n").arg(preset);
    script += QStringLiteral(
        ")\n"
        "\n"
        "_paginor_cli()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    # --option=value: bash splits the word at the equals sign.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    fi\n"
        "    COMPREPLY=()\n"
        "    local words=\n"
        "    case $prev in\n"
        "%1"
        "    %2)\n"
        "        # Names hold spaces and inch signs: each is offered quoted for the shell, or as\n"
        "        # it is inside the quote the name was begun with.\n"
        "        local typed=${cur//\\\\/} quote= name\n"
        "        if [[ $typed == [\\\"\\']* ]]; then\n"
        "            quote=${typed:0:1}\n"
        "            typed=${typed:1}\n"
        "        fi\n"
        "        for name in \"${_paginor_cli_presets[@]}\"; do\n"
        "            [[ ${name,,} == \"${typed,,}\"* ]] || continue\n"
        "            if [[ $quote == \\' ]]; then\n"
        "                COMPREPLY+=(\"$name\")\n"
        "            elif [[ $quote == \\\" ]]; then\n"
        "                COMPREPLY+=(\"${name//\\\"/\\\\\\\"}\")\n"
        "            else\n"
        "                COMPREPLY+=(\"$(printf '%q' \"$name\")\")\n"
        "            fi\n"
        "        done\n"
        "        return ;;\n"
        "    %3)\n"
        "        compopt -o filenames 2>/dev/null\n"
        "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "        return ;;\n"
        "    %4)\n"
        "        return ;;\n"
        "    esac\n"
        "    if [[ -n $words ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    if [[ $cur == -* ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W %5 -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "}\n"
        "complete -F _paginor_cli paginor-cli\n")
                  .arg(wordCases, presetOptions.join(QLatin1Char('|')),
                      fileOptions.join(QLatin1Char('|')), valueOptions.join(QLatin1Char('|')),
                      shellQuoted(options.join(QLatin1Char(' '))));
    return script;
}
