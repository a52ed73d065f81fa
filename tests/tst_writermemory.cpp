// SPDX-License-Identifier: GPL-3.0-or-later
// What the writer does when memory runs out on its own thread. Allocations cannot be made to fail
// on demand otherwise, so this program replaces operator new: when armed, the next allocation on
// the arming thread throws, as a full address space would.
#include "testutils.h"

#include "pdf/pdfwriter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>
#include <new>

namespace {

thread_local bool failNextAllocation = false;

} // namespace

void *operator new(std::size_t size)
{
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

// The other forms come with the replacement, so that memory is always given back the way it was
// taken (the address sanitizer checks that).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

class TestWriterMemory : public QObject
{
    Q_OBJECT

private slots:
    void writerWithoutMemoryKeepsTheOldFile_data();
    void writerWithoutMemoryKeepsTheOldFile();
};

void TestWriterMemory::writerWithoutMemoryKeepsTheOldFile_data()
{
    QTest::addColumn<int>("threads");
    // With one thread the pictures are prepared on the writer's thread too, where a shortage
    // costs only that picture's page; the workers' side is shown in tst_hostile_cli.
    QTest::newRow("two workers") << 2;
    QTest::newRow("four workers") << 4;
}

void TestWriterMemory::writerWithoutMemoryKeepsTheOldFile()
{
    QFETCH(int, threads);

    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    QList<PageSource> pages;
    for (int i = 0; i < 6; ++i)
        pages.append({ TestUtils::writeImage(
            sandbox.path(), QStringLiteral("p%1.png").arg(i), QSize(60, 80), Qt::darkGray) });
    const QByteArray old("%PDF-1.4 the book as it was");
    const QString target = TestUtils::writeFile(sandbox.path(), QStringLiteral("book.pdf"), old);

    PdfWriter writer;
    writer.setThreadCount(threads);
    // Once the first page is in the file, the writer's next allocation finds no memory.
    connect(&writer, &PdfWriter::pageWritten, &writer, [](int done, int) {
        if (done == 1)
            failNextAllocation = true;
    });
    QSignalSpy failures(&writer, &PdfWriter::failed);
    const PdfWriter::Result result
        = writer.write(pages, DisplayGeometry { 72, 120, 160 }, target, PageOptions());
    failNextAllocation = false;

    QCOMPARE(result, PdfWriter::Result::Failed);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(writer.errorString().contains(QStringLiteral("there is not enough memory")),
        qPrintable(writer.errorString()));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    // No part file is left beside it.
    const QStringList left = QDir(sandbox.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : left)
        QVERIFY2(!name.endsWith(QStringLiteral(".part")), qPrintable(name));
}

PAGINOR_TEST_MAIN(TestWriterMemory)
#include "tst_writermemory.moc"
