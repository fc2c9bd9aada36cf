#include "core/platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
class SystemAppPaths final : public AppPaths
{
public:
    QString appDataDir() const override { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    QString documentsDir() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    // Beside the binary in a build tree; under share/quillmart when installed (found relative to
    // the binary, so an installed tree works wherever it was unpacked).
    QString assetsDir() const override
    {
        const QDir binary(QCoreApplication::applicationDirPath());
        const QString beside = binary.filePath(QStringLiteral("assets"));
        if (QFileInfo(beside).isDir())
            return beside;
        return QDir::cleanPath(binary.filePath(QStringLiteral("../share/quillmart")));
    }
};
} // namespace

AppPaths &AppPaths::system()
{
    static SystemAppPaths paths;
    return paths;
}
