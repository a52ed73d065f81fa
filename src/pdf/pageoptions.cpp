// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageoptions.h"

QString pageEncodingToText(PageEncoding encoding)
{
    switch (encoding) {
    case PageEncoding::Gray16:
        return QStringLiteral("gray16");
    case PageEncoding::Jpeg:
        return QStringLiteral("jpeg");
    case PageEncoding::Lossless:
        break;
    }
    return QStringLiteral("lossless");
}

PageEncoding pageEncodingFromText(const QString &text, bool *ok)
{
    for (PageEncoding encoding :
        { PageEncoding::Lossless, PageEncoding::Gray16, PageEncoding::Jpeg }) {
        if (text.compare(pageEncodingToText(encoding), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return encoding;
        }
    }
    if (ok)
        *ok = false;
    return PageEncoding::Lossless;
}

PageOptions readingRightToLeft(PageOptions options)
{
    PageTreatments &pages = options.treatments;
    pages.rightToLeft = true;
    if (pages.splitSpreads == SpreadSplit::LeftToRight)
        pages.splitSpreads = SpreadSplit::RightToLeft;
    return options;
}
