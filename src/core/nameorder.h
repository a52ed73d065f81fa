#ifndef NAMEORDER_H
#define NAMEORDER_H

#include <QStringList>

// The list's name order: file names compared upper-cased, UTF-16 code unit by code unit
// (not locale-aware, digits not read as numbers), so "10.png" comes before "9.png".
bool fileNameLessThan(const QString &a, const QString &b);

// Stable sort of paths by the name order of their file names (the part after the last '/').
void sortPathsByFileName(QStringList &paths);

#endif
