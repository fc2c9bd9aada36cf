#include "support/test_platform.h"

#include <QDir>
#include <QPromise>

TempPaths::TempPaths(const QString &root)
    : data(QDir(root).filePath(QStringLiteral("data")))
    , documents(QDir(root).filePath(QStringLiteral("documents")))
    , assets(QStringLiteral(QUILLMART_TEST_ASSETS))
{
    QDir().mkpath(data);
    QDir().mkpath(documents);
}

QString ScriptedFileDialog::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    ++calls;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started.append(QStringList{program} + arguments);
    return true;
}

bool RecordingLauncher::openFolder(const QString &path)
{
    started.append(QStringList{QStringLiteral("open-folder"), path});
    return true;
}

QFuture<bool> RecordingPrintFacility::layoutPdf(QWidget *, const QString &jobName,
                                                const std::optional<PageFormat> &format, BuildDocument build)
{
    QPromise<bool> promise;
    promise.start();
    try {
        const PageFormat asked = format.value_or(PageFormat{QStringLiteral("A4"), 595.2756, 841.8898, 56.6929});
        jobs.push_back(Job{jobName, format, build(asked)});
        promise.addResult(true);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

TestPlatform::TestPlatform()
    : paths(root.path())
    , database(paths.data)
    , databaseThread(std::make_unique<DatabaseThread>())
    , container(std::make_unique<ProviderContainer>(platform(), *databaseThread, database))
{
}

TestPlatform::~TestPlatform()
{
    container.reset();
    databaseThread.reset();
}

Platform TestPlatform::platform()
{
    return Platform{&clock, &paths, &preferences, &fileDialog, &launcher, &printer};
}
