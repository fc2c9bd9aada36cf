#include "core/platform/replace_file.h"

#include "core/errors/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

namespace {

QString lastWindowsError()
{
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}

} // namespace

void replaceFile(const QString &source, const QString &target)
{
    // Wide paths, so any name the user's folders have works; write-through, so the move is
    // on the disk before this returns. NTFS journals the rename itself.
    const std::wstring from = QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()).toStdWString();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw AppError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(target), lastWindowsError()));
}

void syncFolder(const QString &)
{
}

bool syncFile(QFile &file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return file.flush() && handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

#else

void replaceFile(const QString &source, const QString &target)
{
    // rename() replaces an existing target atomically on POSIX systems.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        throw AppError(
            QStringLiteral("Could not write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    syncFolder(QFileInfo(target).absolutePath());
}

void syncFolder(const QString &folder)
{
    // A rename is durable only once its folder is synced: until then a power cut can undo it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw AppError(
            QStringLiteral("Could not write in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error))));
    }
    ::close(fd);
}

bool syncFile(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

#endif

bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

void makePrivateFile(const QString &file)
{
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
