// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIOPTIONTABLE_H
#define CLIOPTIONTABLE_H

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct CliOptions;

// The groups of options in --help and in the manual page, in this order.
enum class CliSection { Output, Display, Pages, Storage, Order, Series, Settings, Running };

// What the shell offers to complete an option's value with.
enum class CliCompletion { None, Words, Presets, Files, Folders };

// One option of paginor-cli. The table of them is the one place that knows the options: the
// parser, --help, the manual page and the shell completion are all made from it.
struct CliOption
{
    enum class Kind {
        Switch, // --name, and --no-name to turn it off for this run
        Value, // --name VALUE
        Action, // --name does this instead of a run: --help, --version, --list-presets
    };
    // When a given option takes effect: the settings file is chosen before it is read, a
    // preset sets the display before the values given one by one, whatever their order.
    enum class Stage { ChoosesSettings, Preset, Normal };

    Kind kind = Kind::Switch;
    CliSection section = CliSection::Output;
    Stage stage = Stage::Normal;
    QString name; // the long form without its dashes: "trim-margins"
    QChar shortName; // 'o' for -o; none when null
    QString valueName; // "FILE", "N": what the value is, in --help
    QStringList words; // the values it takes, when they are a list of words
    CliCompletion completion = CliCompletion::None;
    QString help; // what it does, in sentences
    QString settingsKey; // the key of config.ini it overrides for this run, if any
    // The switch is on by default: --no-name is the form to name first ("--no-enlarge").
    bool offFirst = false;

    // A switch, turned on or off.
    std::function<void(CliOptions &, bool on)> setSwitch;
    std::function<bool(const CliOptions &)> isOn;
    // A value: false when it is no good, with `error` set. With `words`, only one of them is
    // passed ("--order takes name, numeric or folders, not ..." otherwise).
    std::function<bool(CliOptions &, const QString &value, QString *error)> setValue;
    // The value in force, for -v; empty when it is none (shown as the --no- form).
    std::function<QString(const CliOptions &)> valueOf;
    // When set, --no-name exists too and takes the value away for this run ("--no-config").
    std::function<void(CliOptions &)> clearValue;
    QString clearHelp; // what --no-name does then

    // "--trim-margins", "-o, --output"; the --no- form of a switch or value.
    QString longForm() const;
    QString negativeForm() const;
    bool hasNegativeForm() const;
};

// Every option, in the order --help shows them within their sections.
const QList<CliOption> &cliOptionTable();

// The option called `name` (without dashes, long or short), or null.
const CliOption *findCliOption(const QString &name);

// The headings of the sections, as --help and the manual show them.
QString cliSectionTitle(CliSection section);

// The exit statuses of paginor-cli with what each means, for --help and the manual page.
struct CliExitStatus
{
    int status;
    QString meaning;
};
QList<CliExitStatus> cliExitStatuses();

#endif
