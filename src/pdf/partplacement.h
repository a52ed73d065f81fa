// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTPLACEMENT_H
#define PARTPLACEMENT_H

#include <QString>

#include <vector>

class PartFile;

namespace InterruptCleanup {
struct Entry;
}

// Puts several finished files in place as one set: each over its target (the file itself, links
// already followed), and when one cannot be put in place, those already placed are taken back
// and the old files come back, so that a failure leaves the old set as it was. The old file is
// kept under a second name (a hard link) until the set is complete; where the file system has
// none, it is moved aside. A signal that ends the process meanwhile brings the old files back
// too (see InterruptCleanup).
class PartPlacement
{
public:
    PartPlacement() = default;
    // Takes back whatever was placed unless commit() was called.
    ~PartPlacement();
    PartPlacement(const PartPlacement &) = delete;
    PartPlacement &operator=(const PartPlacement &) = delete;

    bool place(PartFile &file, const QString &target, QString *reason);
    // The set is complete: the old files are let go.
    void commit();

private:
    struct Placed
    {
        QString target;
        QString backup; // empty: there was no file
        InterruptCleanup::Entry *undo = nullptr;
    };

    void rollBack();

    std::vector<Placed> placed;
};

#endif
