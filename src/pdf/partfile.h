// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTFILE_H
#define PARTFILE_H

#include <QString>

namespace InterruptCleanup {
struct Entry;
}

// The file a document is written into until it is complete. It sits beside the target so that
// putting it in place is a rename within one file system; it is removed unless it was put in
// place, also when the process is interrupted (see removePartFilesOnInterrupt()).
class PartFile
{
public:
    explicit PartFile(const QString &target);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates an empty file of a name no one else uses, readable by its owner only: the pages
    // of a private document are no one else's business while they are being written. Part
    // files of ours that an earlier run left beside the target (killed outright) and that are
    // older than a day are removed first.
    bool create(QString *reason);
    // Makes sure the bytes are on the disk before the old file is given up.
    bool flushToDisk(QString *reason) const;
    // Replaces the target in one step: readers see either the old file or the new one. The new
    // file gets the permissions of the file it replaces (of `permissionsOf` when given), or those
    // of any new file.
    bool moveOverTarget(QString *reason, const QString &permissionsOf = QString());

    QString fileName() const;
    // Another name to put the file in place under, in the same folder.
    void setTarget(const QString &name);

private:
    QString target;
    QString path;
    InterruptCleanup::Entry *interrupt = nullptr;
};

// The file that writing to `path` must replace: links are followed to the end of their chain,
// so that the file they lead to gets the new content and every link stays a link; a link that
// leads nowhere gives the name it leads to. The folder is given by its real location. Empty,
// with `reason` set, when the links go round in a loop.
QString writeTargetOf(const QString &path, QString *reason);

// From now on, an interrupt (Ctrl-C), a closed terminal or a polite kill (SIGINT, SIGHUP,
// SIGTERM) removes the part files being written before the signal ends the process as it would
// have. A signal that the process was started to ignore (nohup) stays ignored. Call once, early.
void removePartFilesOnInterrupt();

#endif
