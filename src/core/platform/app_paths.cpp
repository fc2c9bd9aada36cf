#include "core/platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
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
    QString assetsDir() const override
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
    }
};
} // namespace

AppPaths &AppPaths::system()
{
    static SystemAppPaths paths;
    return paths;
}
