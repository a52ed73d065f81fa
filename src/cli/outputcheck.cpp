// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/outputcheck.h"

#include "pdf/partfile.h"
#include "pdf/replacerules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString outputRefusal(const QString &output, const QStringList &pictureFiles, bool force)
{
    QString reason;
    const QString target = writeTargetOf(output, &reason);
    if (target.isEmpty())
        return QCoreApplication::translate("PdfWriter", "Could not write \"%1\": %2.")
            .arg(shown(output), reason);
    if (!QFileInfo(target).isFile())
        return QString(); // a new file cannot be one of the inputs, which all exist; the writer
                          // refuses folders and devices in its own words
    FileIdentities inputs;
    for (const QString &picture : pictureFiles)
        inputs.add(picture);
    const QString input = inputs.nameOf(target);
    if (!input.isEmpty())
        return QStringLiteral("The output \"%1\" is the input \"%2\"; it is not replaced.")
            .arg(shown(output), shown(input));
    if (!force && !holdsPdfOrNothing(target))
        return QStringLiteral("\"%1\" exists and is not a PDF; give --force to replace it.")
            .arg(shown(output));
    return QString();
}
