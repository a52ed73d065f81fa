#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>

// The folder that holds the application file, always ending in a separator.
QString appDirPath();

// Where config.ini lives. A portable copy keeps it beside the application; an installed copy
// (whose folder the user cannot write, such as /usr/bin) keeps it in the user's configuration
// folder instead, so that changed settings are not lost without a word.
QString configFilePath();

// The rule behind configFilePath(), for any application folder and whether it can be written.
QString configFilePathFor(const QString &applicationDir, bool applicationDirWritable);

#endif
