#include "core/errors/app_error.h"
#include "core/platform/preferences.h"
#include "core/platform/replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// An existing target is replaced whole, in folders and names of any script, and the source name is gone.
TEST(ReplaceFile, ReplacesAnExistingFileWithAnyName)
{
    QTemporaryDir root;
    for (const QString &folderName : {QStringLiteral("plain"), QStringLiteral("दुकान ₹ 🧾")}) {
        const QDir folder(root.filePath(folderName));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        const QString target = folder.filePath(QStringLiteral("quillmart.db"));
        const QString source = folder.filePath(QStringLiteral("copy-बैकअप.tmp"));
        write(target, "old");
        write(source, "new copy");
        replaceFile(source, target);
        EXPECT_EQ(read(target), QByteArray("new copy")) << folderName.toStdString();
        EXPECT_FALSE(QFile::exists(source)) << folderName.toStdString();

        // Also where nothing stood before.
        const QString fresh = folder.filePath(QStringLiteral("fresh.db"));
        write(source, "first");
        replaceFile(source, fresh);
        EXPECT_EQ(read(fresh), QByteArray("first"));
    }
}

// A missing source fails with a message naming the target and the cause; the target is untouched.
TEST(ReplaceFile, AMissingSourceFailsAndLeavesTheTarget)
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("quillmart.db"));
    write(target, "live");
    try {
        replaceFile(root.filePath(QStringLiteral("missing.tmp")), target);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("No such file"))) << e.message().toStdString();
    }
    EXPECT_EQ(read(target), QByteArray("live"));
    EXPECT_THROW(syncFolder(root.filePath(QStringLiteral("no-such-folder"))), AppError);
}

// The shop's settings file and its folder are readable by their owner only (its server's
// address is in it); a private folder is made with those above it.
TEST(PrivateFiles, SettingsAndFoldersAreTheOwnersAlone)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    Preferences::system().setValue(QStringLiteral("test/privacy"), 1);
    const QString settings = QSettings().fileName();
    EXPECT_EQ(QFileInfo(settings).permissions() & others, QFileDevice::Permissions()) << settings.toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(settings).absolutePath()).permissions() & others, QFileDevice::Permissions());
    QSettings().remove(QStringLiteral("test/privacy"));

    QTemporaryDir root;
    const QString deep = root.filePath(QStringLiteral("a/b"));
    ASSERT_TRUE(makePrivateFolder(deep));
    EXPECT_EQ(QFileInfo(deep).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(deep).permissions() & QFileDevice::WriteOwner);
}
