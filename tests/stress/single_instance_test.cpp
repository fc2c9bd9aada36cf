#include "core/platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The real program on a home folder of its own, on the offscreen platform.
void startIn(QProcess &process, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUILLMART_BINARY), QStringList());
}

} // namespace

// A second start on the same data folder (a double-clicked icon) brings the running copy
// forward and ends at once, without opening the data; the running copy keeps the folder.
TEST(SingleInstance, ASecondStartWakesTheRunningCopyAndEnds)
{
    QTemporaryDir home;
    const QString data = QDir(home.path()).filePath(QStringLiteral(".local/share/Quillmart/Quillmart"));
    QProcess first;
    startIn(first, home.path());
    ASSERT_TRUE(first.waitForStarted());
    QByteArray firstOutput;
    // The running copy has opened its data.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(QDir(data).filePath(QStringLiteral("quillmart.db"))); }, 30000));
    ASSERT_TRUE(QFile::exists(QDir(data).filePath(SingleInstance::lockFileName())));

    QProcess second;
    startIn(second, home.path());
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            firstOutput += first.readAll();
            return firstOutput.contains("Another start asked for the window");
        },
        10000))
        << firstOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // The folder is still the running copy's.
    QLockFile probe(QDir(data).filePath(SingleInstance::lockFileName()));
    qint64 pid = 0;
    QString host, application;
    ASSERT_TRUE(probe.getLockInfo(&pid, &host, &application));
    EXPECT_EQ(pid, first.processId());
    first.kill();
    first.waitForFinished(10000);
}

// A copy that was killed leaves its lock behind; the next start takes it over.
TEST(SingleInstance, ALockLeftByAGoneCopyIsTakenOver)
{
    QTemporaryDir folder;
    {
        SingleInstance running(folder.path());
        ASSERT_TRUE(running.isPrimary());
        SingleInstance again(folder.path());
        EXPECT_FALSE(again.isPrimary());
    }
    // A lock file naming a process that no longer exists.
    QFile stale(QDir(folder.path()).filePath(SingleInstance::lockFileName()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999999\nquillmart\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.isPrimary());
}

// A lock that can be neither made nor read does not make this copy the running one: with
// two copies writing one file sales would be lost, so the start stops and says why.
TEST(SingleInstance, ALockThatCannotBeMadeIsNotTakenAsFirst)
{
    QTemporaryDir home;
    // The data folder cannot be made (a file stands in its way), so neither can the lock: as
    // with a full disk, the lock's error is not "held by another copy".
    QFile inTheWay(QDir(home.path()).filePath(QStringLiteral("Quillmart")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    SingleInstance start(QDir(inTheWay.fileName()).filePath(QStringLiteral("Quillmart")));
    EXPECT_FALSE(start.isPrimary());
    EXPECT_TRUE(start.lockProblem().contains(SingleInstance::lockFileName())) << start.lockProblem().toStdString();
}
