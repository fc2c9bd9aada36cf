#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Test discovery runs the binary without the test environment. The offscreen screen is
    // 800 x 800 unless told otherwise: give it a full HD work area like a shop's monitor.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    // A death test's child inherits the parent's setting, whose file is gone: it writes its own.
    if (platform.isEmpty() || platform.startsWith("offscreen")) {
        config = QDir::temp().filePath(QStringLiteral("quillmart-offscreen-%1.json").arg(::getpid()));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (!config.isEmpty())
        QFile::remove(config); // read once, when the platform started
    QApplication::setOrganizationName(QStringLiteral("QuillmartTests"));
    QApplication::setApplicationName(QStringLiteral("QuillmartTests"));
    // The widgets are tested in the program's own style, palette and style sheet, as shown.
    AppTheme::apply(app);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The pool's threads end here, each freeing what its libraries keep for it (OpenSSL's state
    // for a thread that spoke TLS to the shop server), before those libraries' own exit handlers
    // run; a thread left to the pool's static destructor outlived them and its state was reported
    // as leaked.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
