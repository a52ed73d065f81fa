#include "partfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

PartFile::PartFile(const QString &target) : target(target) { }

PartFile::~PartFile()
{
    if (!path.isEmpty())
        QFile::remove(path);
}

bool PartFile::create(QString *reason)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Short, so that whatever name the target has leaves room for it.
        const QString name
            = QStringLiteral(".paginor-%1.part")
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile file(info.absoluteDir().filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = file.fileName();
            return true;
        }
        if (!file.exists()) {
            *reason = file.errorString();
            return false;
        }
    }
    *reason = QCoreApplication::translate("PdfWriter", "no temporary file could be created");
    return false;
}

bool PartFile::flushToDisk(QString *reason) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_WIN
    const bool synced = ::_commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced) {
        *reason = qt_error_string(errno);
        return false;
    }
    return true;
}

bool PartFile::moveOverTarget(QString *reason)
{
    if (QFile::exists(target))
        QFile::setPermissions(path, QFile::permissions(target));
#ifdef Q_OS_WIN
    const bool moved
        = ::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) {
        *reason = qt_error_string(int(::GetLastError()));
        return false;
    }
#else
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    // The rename itself is durable only once the folder is written.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    path.clear();
    return true;
}

QString PartFile::fileName() const
{
    return path;
}

void PartFile::setTarget(const QString &name)
{
    target = name;
}
