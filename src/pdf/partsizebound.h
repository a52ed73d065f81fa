// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTSIZEBOUND_H
#define PARTSIZEBOUND_H

#include "pdf/outline.h"

#include <QList>

#include <vector>

// What a part of a book may grow by at most, page by page, above a size measured exactly: the
// pages' bytes, their objects' entries in the cross-reference table and the page tree, and what
// the bookmarks a picture brings into the part may add. Tells BookOutput that a size is within a
// limit without measuring it again, so that a part of many small pages is measured some times,
// not at every page (each measure costs as much as the part's bookmarks).
class PartSizeBound
{
public:
    // `outline` counts pictures, as holderOutline() makes it.
    explicit PartSizeBound(const QList<OutlineEntry> &outline);

    // A new part, whose first page is one of picture `firstPicture`.
    void startPart(int firstPicture);
    // The next page of the part: `growth` bytes (its own, its table and tree entries) and
    // `objects`; of `picture` (-1: none), starting it when `firstOfPicture`.
    void addPage(qint64 growth, int objects, int picture, bool firstOfPicture);
    // The part with its first `pages` pages, finished, is `size` bytes of `objects` objects.
    void measured(int pages, qint64 size, int objects);
    // True when the part with its first `pages` pages, finished, is known to be at most `limit`
    // bytes without measuring.
    bool knownAtMost(int pages, qint64 limit) const;

private:
    struct EntryBound
    {
        // The entry's picture before this one: the entry is already in a part that holds it.
        int previous = -1;
        qint64 bytes = 0;
        int objects = 0;
    };

    // By picture: the entries it lies in, each with the entries above it.
    std::vector<std::vector<EntryBound>> entryBounds;
    int partFirstPicture = 0;
    // For the part's first n pages: the most they may add, and their objects at most.
    std::vector<qint64> growthBound { 0 };
    std::vector<int> objectsBound { 0 };
    int measuredPages = -1;
    qint64 measuredSize = 0;
    int measuredObjects = 0;
};

#endif
