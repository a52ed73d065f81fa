// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HOSTILECORPUS_H
#define HOSTILECORPUS_H

#include "pictures/archivereading.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

namespace Poppler {
class Document;
}

// Pictures of the kind users actually feed the application: broken, oversized, unusual formats
// and awkward names. Every picture that decodes is dark all over (transparent holes aside), so
// its page shows exactly where it was drawn.
namespace HostileCorpus {

struct Picture
{
    QString path;
    // The decoded size; empty when the file cannot (or must not) be decoded.
    QSize size;
    // False for a truncated file that decodes in part: only part of its area is known to be dark.
    bool wholeArea = true;

    bool decodable() const
    {
        return !size.isEmpty();
    }
};

// The small pictures (a few dozen files, a few hundred KB in all), written into `dir`.
QList<Picture> writePictures(const QString &dir);

// A 12000 x 8400 (100 MP) photo-sized JPEG.
Picture writeHugePhoto(const QString &dir);

// Files whose headers claim more pixels than may be decoded, or than their files hold: a PNG of
// 200000 x 200000 with almost no data, a complete 1-bit PNG of 20000 x 20000 (a real
// decompression bomb, 50 KB on disk, 1.6 GB decoded), a GIF of 65535 x 65535, an RLE BMP of
// 16384 x 16400 in 1 KB.
QList<Picture> writeBombs(const QString &dir);

// An uncompressed BMP of `bits` per pixel whose header claims `claimed` but that holds only
// `rows` rows of dark pixels; stored bottom row first unless `topDown`.
QByteArray cutBmp(const QSize &claimed, int bits, int rows, bool topDown);

// An 8-bit RLE BMP of `claimed` size whose first `rows` rows are written as runs and the rest
// left to its end mark; every pixel is dark.
QByteArray rle8Bmp(const QSize &claimed, int rows);

// BMPs whose rows stop early, each as it must be taken: a damaged one (uncompressed, cut short)
// is unreadable; an RLE one that ends early is whole, its rest in its first colour.
struct CutBmp
{
    const char *name;
    QByteArray bytes;
    bool damaged;
};
// Every one claims 600 x 800 pixels.
QList<CutBmp> cutBmps();

// Damaged TIFF files, by what is wrong with them: libtiff complains about each at length.
QList<std::pair<const char *, QByteArray>> damagedTiffs();

// `levels` nested folders with a picture at the bottom and every 50 levels; returns the pictures.
QStringList writeDeepTree(const QString &root, int levels);

// One folder with `count` tiny pictures; returns them.
QStringList writeWideTree(const QString &root, int count);

// Two pictures in folders with links back to their ancestors and to themselves; returns the
// pictures, each once.
QStringList writeLinkLoop(const QString &root);

// A folder with a picture, reached also through two links beside it and a link inside it that
// leads back to the root; returns the picture under each of its three paths.
QStringList writeLinkedSiblings(const QString &root);

// One of the trees above by name: "deep" (200 levels), "wide" (10,000 files), "loop" or
// "siblings".
QStringList writeTree(const QString &kind, const QString &root);

// A 200 x 150 PNG of dark noise: it compresses badly, so its page takes room in a PDF.
QString writeNoisyPicture(const QString &dir, const QString &name);

// An archive of the corpus, what reading it must say, and what must be kept of it.
struct HostileArchive
{
    const char *name;
    QString path;
    // The reason for refusing it, or one of its entries; None when nothing is refused.
    ArchiveProblem problem;
    int picturesKept; // pictures that are read all the same
    int membersRefused; // entries refused with the reason (the whole archive counts as none)
};

// Archives written into `dir`: one cut in half, one that is no archive (garbage.cbr), one behind
// a password, one whose entry claims 3 GB, a compression bomb (16 MB of zeros), 100,000 tiny
// pictures, names with "../" and absolute names, archives inside an archive and entries that are
// no pictures. Each holds good pictures beside its trap where the trap is one entry.
QList<HostileArchive> writeHostileArchives(const QString &dir);

// A config.ini with absurd values, and the word the refusal of its display names (empty when
// the display it gives can be written).
struct AbsurdSettings
{
    const char *name;
    QByteArray contents;
    QString refusal;
};
QList<AbsurdSettings> absurdSettingsFiles();

// The box a picture of `picture` pixels fills, fitted and centred on a display of `display`
// pixels; a side under one pixel is drawn one pixel wide.
QRect fittedArea(const QSize &picture, const QSize &display);

// Empty when page `index` of `document`, rendered so that one pixel is one display pixel, shows
// `picture` as it should (its fitted area dark, or nothing at all for an undecodable picture);
// otherwise what is wrong.
QString pageProblem(Poppler::Document &document, int index, const Picture &picture,
    const QSize &display, double dpi);

// Empty when the PDF at `pdf` has one page per picture, in order, each as pageProblem expects
// (rendered at 72 dpi); otherwise the first thing that is wrong.
QString documentProblem(const QString &pdf, const QList<Picture> &pictures, const QSize &display);

// True when this process may read and write files whatever their permissions (root), so that
// unreadable and read-only cases cannot be made with chmod.
bool permissionsAreIgnored();

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Every entry of `dir`, hidden ones too, sorted.
QStringList entriesOf(const QString &dir);

} // namespace HostileCorpus

#endif
