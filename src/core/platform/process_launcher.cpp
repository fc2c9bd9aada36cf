#include "core/platform/process_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {
class SystemProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openFolder(const QString &path) override
    {
#ifdef Q_OS_WIN
        return startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(path)});
#elif defined(Q_OS_MACOS)
        return startDetached(QStringLiteral("open"), {path});
#else
        return startDetached(QStringLiteral("xdg-open"), {path});
#endif
    }
    void exit(int status) override
    {
        QCoreApplication::exit(status);
    }
};
} // namespace

ProcessLauncher &ProcessLauncher::system()
{
    static SystemProcessLauncher launcher;
    return launcher;
}
