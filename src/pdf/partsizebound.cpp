// SPDX-License-Identifier: GPL-3.0-or-later
#include "partsizebound.h"

#include "pdf/pdfstream.h"
#include "pdf/pdfvalues.h"

#include <algorithm>
#include <functional>

namespace {

int digits(qint64 number)
{
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

} // namespace

// An entry's object with every key it may have (numbers of ten digits), its entry in the
// cross-reference table, what it adds to its sibling before it and to its parent, and the
// outline's root for the first of all, in 512 bytes besides its title; the counts of the entries
// above it may each gain a digit.
PartSizeBound::PartSizeBound(const QList<OutlineEntry> &outline)
{
    constexpr qint64 entryBytes = 512;
    std::function<void(const QList<OutlineEntry> &, qint64, int, int)> walk
        = [&](const QList<OutlineEntry> &entries, qint64 aboveBytes, int aboveObjects, int depth) {
              for (const OutlineEntry &entry : entries) {
                  const qint64 bytes
                      = aboveBytes + entryBytes + pdfTextString(entry.title).size() + depth;
                  const int objects = aboveObjects + 1;
                  int previous = -1;
                  for (const int picture : entry.pictures) {
                      if (picture < 0)
                          continue;
                      if (size_t(picture) >= entryBounds.size())
                          entryBounds.resize(size_t(picture) + 1);
                      entryBounds[size_t(picture)].push_back({ previous, bytes, objects });
                      previous = picture;
                  }
                  walk(entry.children, bytes, objects, depth + 1);
              }
          };
    // The outline's root is one object more.
    walk(outline, 0, 1, 0);
}

void PartSizeBound::startPart(int firstPicture)
{
    partFirstPicture = firstPicture;
    growthBound = { 0 };
    objectsBound = { 0 };
    measuredPages = -1;
}

void PartSizeBound::addPage(qint64 growth, int objects, int picture, bool firstOfPicture)
{
    if (firstOfPicture && picture >= 0 && size_t(picture) < entryBounds.size()) {
        for (const EntryBound &entry : entryBounds[size_t(picture)]) {
            if (entry.previous < partFirstPicture) {
                growth += entry.bytes;
                objects += entry.objects;
            }
        }
    }
    growthBound.push_back(growthBound.back() + growth);
    objectsBound.push_back(objectsBound.back() + objects);
}

void PartSizeBound::measured(int pages, qint64 size, int objects)
{
    measuredPages = pages;
    measuredSize = size;
    measuredObjects = objects;
}

bool PartSizeBound::knownAtMost(int pages, qint64 limit) const
{
    if (measuredPages < 0)
        return false;
    // Fewer pages make no larger file.
    qint64 bound = measuredSize;
    int objects = measuredObjects;
    if (pages > measuredPages) {
        bound += growthBound[size_t(pages)] - growthBound[size_t(measuredPages)];
        objects += objectsBound[size_t(pages)] - objectsBound[size_t(measuredPages)];
        // The page tree's count of them.
        if (digits(pages) != digits(measuredPages))
            return false;
    }
    // Object numbers and their count are written all over the file's end.
    if (digits(objects) != digits(measuredObjects))
        return false;
    // The offset of the cross-reference table, written at the end, may gain a digit for each
    // power of ten between where it was and the end.
    const qint64 tableBefore
        = std::max<qint64>(1, measuredSize - 20 * qint64(measuredObjects) - 4096);
    bound += digits(bound) - digits(tableBefore);
    return bound <= limit;
}
