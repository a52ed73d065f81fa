#ifndef PARTFILE_H
#define PARTFILE_H

#include <QString>

// The file a document is written into until it is complete. It sits beside the target so that
// putting it in place is a rename within one file system; it is removed unless it was put in
// place.
class PartFile
{
public:
    explicit PartFile(const QString &target);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates an empty file of a name no one else uses, with the permissions a new file gets.
    bool create(QString *reason);
    // Makes sure the bytes are on the disk before the old file is given up.
    bool flushToDisk(QString *reason) const;
    // Replaces the target in one step: readers see either the old file or the new one.
    bool moveOverTarget(QString *reason);

    QString fileName() const;
    // Another name to put the file in place under, in the same folder.
    void setTarget(const QString &name);

private:
    QString target;
    QString path;
};

#endif
