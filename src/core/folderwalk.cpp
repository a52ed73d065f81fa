#include "folderwalk.h"

QString imageFilterPatterns()
{
    return QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.tiff");
}

QStringList walkFolder(const QString &root, const QStringList &namePatterns,
                       const std::function<bool()> &keepGoing)
{
    Q_UNUSED(root);
    Q_UNUSED(namePatterns);
    Q_UNUSED(keepGoing);
    return {};
}
