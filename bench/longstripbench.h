// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LONGSTRIPBENCH_H
#define LONGSTRIPBENCH_H

#include "pages/displaygeometry.h"

#include <QString>

// Long strips (webtoon chapters with white gutters between panels) written with LongStrips on,
// against a plain cut of the same strips: each decoded whole, scaled to the display's width and
// cut at page height, encoded and written by one thread. Prints pages per second, medians of
// `rounds` interleaved rounds. The pictures are made in `folder`.
void benchLongStrips(
    const QString &folder, const DisplayGeometry &display, int rounds, int threads);

#endif
