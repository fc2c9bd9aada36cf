// Any file offered for a restore: accepted only when sound, otherwise refused with a reason.
#include "services/backup_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("candidate.db"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    // Mostly SQLite files: keep the header so the checks past it are reached.
    if (size > 0 && data[0] % 2 == 0)
        file.write("SQLite format 3", 16);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        BackupService::checkRestorable(path);
    } catch (const RestoreRefusedError &) {
    }
    return 0;
}
