// SPDX-License-Identifier: GPL-3.0-or-later
#include "pngrows.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// What coding each byte value costs, in bits, estimated from how often the rows so far produced
// it: the Huffman code that deflate builds for a block gives frequent values short codes.
class ByteCosts
{
public:
    ByteCosts()
    {
        // Before any row: small differences, as predicted pictures give, are the likely ones.
        for (int value = 0; value < 256; ++value) {
            const int difference = int(static_cast<signed char>(value));
            counts[value] = 64.0 / (1 + difference * difference);
            total += counts[value];
        }
        update();
    }

    // In 256ths of a bit, so that a row's cost is a sum of whole numbers.
    int operator[](uchar value) const
    {
        return bits[value];
    }

    void count(const uchar *bytes, int size)
    {
        // Whole numbers in four tallies taken in turn: a run of one value would otherwise wait
        // on its own previous sum at every byte.
        int i = 0;
        for (; i + 4 <= size; i += 4) {
            ++pending[0][bytes[i]];
            ++pending[1][bytes[i + 1]];
            ++pending[2][bytes[i + 2]];
            ++pending[3][bytes[i + 3]];
        }
        for (; i < size; ++i)
            ++pending[0][bytes[i]];
        total += size;
        // The logarithms cost more than the rows they price; every few rows is close enough.
        if (++rowsCounted % 16 == 0)
            update();
    }

private:
    void update()
    {
        for (int value = 0; value < 256; ++value) {
            counts[value] += double(pending[0][value]) + pending[1][value] + pending[2][value]
                + pending[3][value];
            pending[0][value] = pending[1][value] = pending[2][value] = pending[3][value] = 0;
            bits[value] = int(std::lround(256 * std::log2(total / counts[value])));
        }
    }

    quint32 pending[4][256] = {};
    double counts[256];
    int bits[256];
    double total = 0;
    int rowsCounted = 0;
};

// The row through one PNG predictor: one simple pass a type, with no branch taken per byte, so
// that the compiler turns each into vector code (a byte at a time, Paeth's comparisons on noisy
// rows mispredict half the time). The first `step` bytes have no left neighbour.
void subFiltered(const uchar *row, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = row[i];
    for (int i = step; i < size; ++i)
        out[i] = uchar(row[i] - row[i - step]);
}

void upFiltered(const uchar *row, const uchar *up, uchar *out, int size)
{
    for (int i = 0; i < size; ++i)
        out[i] = uchar(row[i] - up[i]);
}

void averageFiltered(const uchar *row, const uchar *up, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = uchar(row[i] - (up[i] >> 1));
    for (int i = step; i < size; ++i)
        out[i] = uchar(row[i] - ((row[i - step] + up[i]) >> 1));
}

void paethFiltered(const uchar *row, const uchar *up, uchar *out, int size, int step)
{
    for (int i = 0; i < step; ++i)
        out[i] = uchar(row[i] - paethPredictor(0, up[i], 0));
    for (int i = step; i < size; ++i) {
        // As paethPredictor(), with the distances written out: the estimate less each neighbour.
        const int left = row[i - step];
        const int upper = up[i];
        const int upLeft = up[i - step];
        const int toLeft = std::abs(upper - upLeft);
        const int toUp = std::abs(left - upLeft);
        const int toUpLeft = std::abs(left + upper - 2 * upLeft);
        const int nearer = toUp <= toUpLeft ? upper : upLeft;
        const int predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : nearer;
        out[i] = uchar(row[i] - predicted);
    }
}

} // namespace

QByteArray pngFiltered(const uchar *rows, qsizetype stride, int height, int rowBytes, int step)
{
    QByteArray out(qsizetype(height) * (rowBytes + 1), Qt::Uninitialized);
    // The rows through predictors 1 to 4; predictor 0 is the row itself.
    QByteArray candidates(qsizetype(4) * rowBytes, Qt::Uninitialized);
    const QByteArray zeros(rowBytes, '\0');
    ByteCosts costs;
    step = qMin(step, rowBytes);
    for (int y = 0; y < height; ++y) {
        const uchar *row = rows + y * stride;
        const uchar *up
            = y > 0 ? rows + (y - 1) * stride : reinterpret_cast<const uchar *>(zeros.constData());
        auto *candidate = reinterpret_cast<uchar *>(candidates.data());
        subFiltered(row, candidate, rowBytes, step);
        upFiltered(row, up, candidate + rowBytes, rowBytes);
        averageFiltered(row, up, candidate + 2 * rowBytes, rowBytes, step);
        paethFiltered(row, up, candidate + 3 * rowBytes, rowBytes, step);
        const uchar *filtered[5] = { row, candidate, candidate + rowBytes, candidate + 2 * rowBytes,
            candidate + 3 * rowBytes };
        // The five sums in one pass: five lookups a byte that do not wait on each other, where
        // one sum at a time waited on its own previous total (a fifth of the encoding's time).
        long cost[5] = {};
        for (int i = 0; i < rowBytes; ++i) {
            cost[0] += costs[filtered[0][i]];
            cost[1] += costs[filtered[1][i]];
            cost[2] += costs[filtered[2][i]];
            cost[3] += costs[filtered[3][i]];
            cost[4] += costs[filtered[4][i]];
        }
        int best = 0;
        for (int type = 1; type < 5; ++type) {
            if (cost[type] < cost[best])
                best = type;
        }
        costs.count(filtered[best], rowBytes);
        char *target = out.data() + qsizetype(y) * (rowBytes + 1);
        target[0] = char(best);
        memcpy(target + 1, filtered[best], size_t(rowBytes));
    }
    return out;
}
