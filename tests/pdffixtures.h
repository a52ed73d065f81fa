// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PDFFIXTURES_H
#define PDFFIXTURES_H

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

// PDFs written byte by byte, for what Qt's PDF writer cannot make: pages whose content cannot be
// read, pages that take long to draw, pages larger than any paper, bookmarks.
namespace PdfFixtures {

struct Page
{
    QSizeF points; // the page's size in points
    QByteArray content; // its content stream (operators), stored with Flate
    bool damaged = false; // the content stream's compressed data is garbage
};

struct Bookmark
{
    QString title; // ASCII
    int page = 1; // from 1
    QList<Bookmark> children;
};

QByteArray pdf(const QList<Page> &pages, const QList<Bookmark> &outline = {});

// Content that fills `rect` (x, y, width, height in points from the bottom left) black.
QByteArray blackRect(double x, double y, double width, double height);

// Content of `count` tiny black squares: slow to draw however small the page is drawn.
QByteArray manySquares(int count);

} // namespace PdfFixtures

#endif
