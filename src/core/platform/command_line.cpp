#include "core/platform/command_line.h"

#include "core/errors/app_error.h"
#include "quillmart_version.h"

#include <QCommandLineParser>

namespace {
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")}, QString());
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")}, QString());
const QCommandLineOption kServer(QStringLiteral("server"), QString(), QStringLiteral("uri"));
const QCommandLineOption kPasswordStdin(QStringLiteral("password-stdin"), QString());
} // namespace

CommandLine CommandLine::read(const QStringList &arguments, bool strict)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addOption(kServer);
    parser.addOption(kPasswordStdin);
    const bool understood = parser.parse(arguments);

    CommandLine line;
    if (parser.isSet(kHelp))
        line.action = Action::ShowHelp;
    else if (parser.isSet(kVersion))
        line.action = Action::ShowVersion;
    else if (strict && !understood) {
        line.action = Action::Refuse;
        line.error = parser.errorText();
    } else if (strict && !parser.positionalArguments().isEmpty()) {
        line.action = Action::Refuse;
        line.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    } else if (strict && parser.isSet(kPasswordStdin) && !parser.isSet(kServer)) {
        line.action = Action::Refuse;
        line.error = QStringLiteral("--password-stdin goes with --server.");
    } else if (strict && parser.isSet(kServer)) {
        QString written;
        try {
            line.server = ServerAddress::fromUri(parser.value(kServer), &written);
            line.passwordFromStdin = parser.isSet(kPasswordStdin);
        } catch (const AppError &e) {
            line.action = Action::Refuse;
            line.error = QStringLiteral("--server: %1.").arg(e.message());
        }
        if (!written.isEmpty()) {
            line.server.reset();
            line.action = Action::Refuse;
            line.error =
                QStringLiteral("--server: a password written in the address can be read by every user of this computer "
                               "in the list of running programs. Leave it out, and give it with --password-stdin "
                               "(quillmart --server ADDRESS --password-stdin < file) or type it in Settings.");
        }
    }
    return line;
}

QString CommandLine::helpText()
{
    return QStringLiteral("Usage: quillmart [options]\n"
                          "Point-of-sale and GST billing for one retail shop.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help          Show this help and exit.\n"
                          "  -v, --version       Show the version and exit.\n"
                          "  --server URI        Work on the shop server at URI from now on, as\n"
                          "                      postgresql://user@host:port/database (no password\n"
                          "                      in it: every user can read a program's arguments).\n"
                          "  --password-stdin    With --server: read the server's password from the\n"
                          "                      first line of the input; it is kept in the desktop\n"
                          "                      keyring.\n"
                          "\n"
                          "The shop's data is kept in quillmart.db in the user's data folder\n"
                          "(~/.local/share/Quillmart/Quillmart), or on the shop server chosen in\n"
                          "Settings, and its backups in BillingBackups in the Documents folder.\n"
                          "Installing, updating or removing the program never touches either.\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("Quillmart " QUILLMART_VERSION "\n");
}
