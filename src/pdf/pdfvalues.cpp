// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfvalues.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Readers take a decimal in one of three ways, which may differ in the last bit: rounded to the
// nearest double, as strtod() does; all its digits as one whole number divided by a power of ten
// (pdf.js; past 2^53 the digits round as they are added); or digit after digit times a falling
// power of ten (poppler).
double readAsWhole(const QByteArray &text)
{
    double digits = 0;
    double divisor = 1;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        digits = digits * 10 + (c - '0');
        if (fraction)
            divisor *= 10;
    }
    return digits / divisor;
}

double readDigitByDigit(const QByteArray &text)
{
    double value = 0;
    double place = 0.1;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            value = value * 10 + (c - '0');
        } else {
            value += place * (c - '0');
            place *= 0.1;
        }
    }
    return value;
}

// `units` / 10^`decimals` as a decimal.
QByteArray decimalText(qint64 units, int decimals)
{
    QByteArray text = QByteArray::number(units).rightJustified(decimals + 1, '0');
    if (decimals > 0)
        text.insert(text.size() - decimals, '.');
    return text;
}

} // namespace

QByteArray pdfNumber(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray pdfPageLength(int pixels, double dpi)
{
    const double scale = dpi / 72.0;
    const double points = pixels / scale;
    QByteArray over = pdfNumber(points, 6);
    double overBy = 0.5;
    // The fewest decimals first, up to the 17 digits that tell any double; at each, the nearest
    // few.
    for (int decimals = 0; decimals <= 16; ++decimals) {
        const double scaled = points * std::pow(10.0, decimals);
        if (scaled >= 1e17)
            break;
        const qint64 nearest = qRound64(scaled);
        for (int step = 0; step <= 8; ++step) {
            const qint64 units = nearest + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
            if (units <= 0)
                continue;
            const QByteArray text = decimalText(units, decimals);
            // How readers take the page's pixels back: pdftoppm reads digit by digit, multiplies
            // by the DPI, divides by 72 and rounds up; pdf.js, and readers that read decimals
            // exactly, multiply by dpi / 72 and round down.
            const double roundedUp = readDigitByDigit(text) * dpi / 72.0;
            const double low = std::min(text.toDouble(), readAsWhole(text)) * scale;
            const double high = std::max(text.toDouble(), readAsWhole(text)) * scale;
            if (roundedUp <= pixels && low >= pixels && roundedUp > pixels - 0.5
                && high < pixels + 0.5)
                return text;
            // Else a hair over every way: a reader that rounds up shows one more row of paper.
            const double by = std::max(high, roundedUp) - pixels;
            if (std::min(low, roundedUp) >= pixels && by < overBy) {
                over = text;
                overBy = by;
            }
        }
    }
    return over;
}

QByteArray pdfTextString(const QString &text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (plain) {
        QByteArray literal("(");
        for (const QChar c : text) {
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\'))
                literal += '\\';
            literal += char(c.unicode());
        }
        return literal + ')';
    }
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray pdfDate(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone = offset == 0 ? QByteArray("Z")
                                        : QByteArray(offset < 0 ? "-" : "+")
            + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\''
            + QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + '\'';
    return "D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone;
}
