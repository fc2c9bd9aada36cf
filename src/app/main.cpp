#include "app/my_app.h"
#include "core/async/deliver.h"
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/platform/app_paths.h"
#include "core/platform/command_line.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_store.h"
#include "core/platform/single_instance.h"
#include "core/providers/provider_container.h"
#include "quillmart_version.h"
#include "services/data_service.h"
#include "services/gstr1_command.h"
#include "services/server_feed.h"
#include "services/shop_server.h"
#include "ui/settings/lost_data_prompt.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/messenger.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include <sqlite3.h>

namespace {
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmart"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmart"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMART_VERSION));
}

// --gstr1: the return written on the data this counter uses (its file, or its shop server),
// without a display.
int exportGstr1(int argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QString password;
    if (line.passwordFromStdin) {
        QTextStream input(stdin);
        password = input.readLine();
    }
    sqlite3_initialize();
    DatabaseThread databaseThread;
    databaseThread.confine(DatabaseHelper::instance());
    ProviderContainer container(Platform::system(), databaseThread, DatabaseHelper::instance());
    ShopServer &shopServer = container.read(shopServerProvider);
    if (!shopServer.saved().isEmpty()) {
        // Waited for on an event loop: the keyring's answer may come through it.
        QFutureWatcher<ServerStart> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<ServerStart>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(shopServer.connectSaved(password));
        if (!watcher.isFinished())
            loop.exec();
        if (const ServerStart start = watcher.result(); !start.note.isEmpty())
            print(stderr, QStringLiteral("quillmart: %1\n").arg(start.note));
    }
    const Gstr1Command::Outcome outcome =
        Gstr1Command::run(container.read(dataServiceProvider), line.gstr1Period, line.outFolder);
    print(outcome.status == 0 ? stdout : stderr,
          (outcome.status == 0 ? QString() : QStringLiteral("quillmart: ")) + outcome.said + QLatin1Char('\n'));
    databaseThread.stop();
    return outcome.status;
}
} // namespace

int main(int argc, char *argv[])
{
    // --help and --version answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine before = CommandLine::read(arguments, false);
    switch (before.action) {
    case CommandLine::Action::ShowHelp:
        print(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::ShowVersion:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::ExportGstr1:
        return exportGstr1(argc, argv, before);
    case CommandLine::Action::Refuse:
        // Refused before the window only for a line that makes none (--gstr1).
        print(stderr, QStringLiteral("quillmart: %1\nTry 'quillmart --help'.\n").arg(before.error));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    nameApplication();
    // Qt's own options are gone from the list now; anything else not known is a mistake.
    CommandLine line = CommandLine::read(QApplication::arguments(), true);
    if (line.action == CommandLine::Action::Refuse) {
        print(stderr, QStringLiteral("quillmart: %1\nTry 'quillmart --help'.\n").arg(line.error));
        return 2;
    }
    if (line.passwordFromStdin) {
        QTextStream input(stdin);
        line.serverPassword = input.readLine();
    }
    // The taskbar matches the window to the menu's entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("in.quillmart.Quillmart"));
    QApplication::setWindowIcon(QIcon(QDir(AppPaths::system().assetsDir()).filePath(QStringLiteral("icon.png"))));
    sqlite3_initialize();
    AppTheme::apply(app);

    // One copy per data folder: two writing one file would lose sales. A second start brings
    // the running window forward and ends.
    SingleInstance instance(AppPaths::system().appDataDir());
    if (!instance.lockProblem().isEmpty()) {
        const QString why = QStringLiteral("Quillmart cannot tell whether another copy of it is open on this shop's "
                                           "data, so it has not opened the data. ")
            + instance.lockProblem()
            + QStringLiteral(" Free some space on the disk or check the folder, then start Quillmart again.");
        print(stderr, QStringLiteral("quillmart: %1\n").arg(why));
        QMessageBox::critical(nullptr, QStringLiteral("Quillmart"), why);
        return 1;
    }
    if (!instance.isPrimary()) {
        // The running copy works on its own data: a server asked for here is not taken silently.
        if (line.server) {
            print(stderr,
                  QStringLiteral("quillmart: Quillmart is already running for this user; close it, then start "
                                 "it again with --server.\n"));
            return 1;
        }
        qInfo().noquote() << QStringLiteral("Quillmart is already running; asking it to come forward");
        if (!instance.wakeRunningCopy())
            QMessageBox::information(nullptr, QStringLiteral("Quillmart"),
                                     QStringLiteral("Quillmart is already open on this computer."));
        return 0;
    }

    DatabaseThread databaseThread;
    databaseThread.confine(DatabaseHelper::instance());
    ProviderContainer container(Platform::system(), databaseThread, DatabaseHelper::instance());
    // The shop's data: the file here, or the shop server this counter was set to use. Every
    // job asked for from here on works on it.
    ShopServer &shopServer = container.read(shopServerProvider);
    // The same server again keeps what is trusted of it; another one trusts the first
    // certificate it shows.
    if (line.server && !(*line.server == shopServer.saved()))
        shopServer.remember(*line.server);
    const bool onServer = !shopServer.saved().isEmpty();
    const QFuture<ServerStart> connected = shopServer.connectSaved(line.serverPassword);
    std::unique_ptr<MyApp> window;
    const auto open = [&](const QString &message) {
        window = std::make_unique<MyApp>(container);
        window->prepareAndShow();
        if (!message.isEmpty())
            window->messenger()->showMessage(message, AppTheme::success);
        deliver(connected, window.get(), [window = window.get(), &shopServer, &container](const ServerStart &start) {
            const auto keepCertificate = [window, &shopServer](const QString &certificate) {
                // Kept, so that from the next connection on only this server is taken for the
                // shop's; shown, so that the owner can compare it with the server's own.
                if (certificate.isEmpty() || !shopServer.savedTrust().certificate.isEmpty())
                    return;
                shopServer.trust({certificate, shopServer.savedTrust().allowUnencrypted});
                const QString said = QStringLiteral("🔒 The shop server %1 is trusted by its certificate, SHA-256 %2. "
                                                    "Compare it with the one the server's set-up printed.")
                                         .arg(shopServer.saved().account(), certificate);
                qInfo().noquote() << said;
                window->messenger()->showMessage(said, AppTheme::success, Messenger::kUntilDismissed);
            };
            keepCertificate(start.learnedCertificate);
            if (!start.note.isEmpty())
                window->messenger()->showMessage(QStringLiteral("⚠️ ") + start.note, AppTheme::warning,
                                                 Messenger::kUntilDismissed);
            // A future never started (no password given, or the keyring answered in time) reads
            // as canceled.
            if (!start.keyringNote.isCanceled())
                deliver(start.keyringNote, window, [window](const QString &note) {
                    if (!note.isEmpty())
                        window->messenger()->showMessage(QStringLiteral("⚠️ ") + note, AppTheme::warning, 10000);
                });
            if (!start.latePassword.isCanceled())
                deliver(start.latePassword, window,
                        [window, &shopServer, &container,
                         keepCertificate](const QFuture<std::optional<QString>> &answered) {
                            std::optional<QString> password;
                            try {
                                password = answered.result();
                            } catch (...) {
                                window->messenger()->showMessage(
                                    QStringLiteral(
                                        "⚠️ %1. Type the shop server's password under Settings, Shop server; "
                                        "it is used until Quillmart is closed.")
                                        .arg(describeCurrentException()),
                                    AppTheme::warning, Messenger::kUntilDismissed);
                                return;
                            }
                            window->messenger()->hideCurrent(); // the keyring's wait, said before, is over
                            if (!password || password->isEmpty())
                                return;
                            deliver(shopServer.usePassword(*password), window,
                                    [window, &container, keepCertificate](const QString &certificate) {
                                        keepCertificate(certificate);
                                        container.read(serverFeedProvider).followData();
                                        container.rebuildDataHolders();
                                        window->messenger()->showMessage(
                                            QStringLiteral("✅ The desktop keyring gave the shop server's password: the "
                                                           "pages show the shop's data."),
                                            AppTheme::success, 5000);
                                    });
                        });
        });
        QObject::connect(&instance, &SingleInstance::wakeRequested, window.get(), [window = window.get()] {
            qInfo().noquote() << QStringLiteral("Another start asked for the window");
            if (window->isMinimized())
                window->showNormal();
            window->raise();
            window->activateWindow();
        });
    };
    // A missing or emptied data file is not silently replaced by a blank shop while backups
    // exist: the shop is asked first. A counter on the shop server has no file to lose.
    if (onServer)
        open(QString());
    else
        LostDataPrompt::checkThenOpen(container, open);
    const int status = app.exec();
    window.reset();
    return status;
}
