#include "core/platform/command_line.h"

#include "core/errors/app_error.h"
#include "quillmart_version.h"

#include <QCommandLineParser>

namespace {
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")}, QString());
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")}, QString());
const QCommandLineOption kServer(QStringLiteral("server"), QString(), QStringLiteral("uri"));
const QCommandLineOption kPasswordStdin(QStringLiteral("password-stdin"), QString());
const QCommandLineOption kGstr1(QStringLiteral("gstr1"), QString(), QStringLiteral("period"));
const QCommandLineOption kOut(QStringLiteral("out"), QString(), QStringLiteral("folder"));
} // namespace

CommandLine CommandLine::read(const QStringList &arguments, bool strict)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addOption(kServer);
    parser.addOption(kPasswordStdin);
    parser.addOption(kGstr1);
    parser.addOption(kOut);
    const bool understood = parser.parse(arguments);

    CommandLine line;
    if (parser.isSet(kHelp))
        line.action = Action::ShowHelp;
    else if (parser.isSet(kVersion))
        line.action = Action::ShowVersion;
    else if (parser.isSet(kGstr1) || parser.isSet(kOut)) {
        // No window and no Qt options follow: the line is judged whole now.
        line.action = Action::Refuse;
        if (!understood)
            line.error = parser.errorText();
        else if (!parser.positionalArguments().isEmpty())
            line.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        else if (!parser.isSet(kGstr1) || !parser.isSet(kOut))
            line.error = QStringLiteral("--gstr1 PERIOD and --out FOLDER go together.");
        else if (parser.isSet(kServer))
            line.error =
                QStringLiteral("--gstr1 works on the data this counter uses; choose a shop server with a start "
                               "of its own (quillmart --server ADDRESS).");
        else {
            line.action = Action::ExportGstr1;
            line.gstr1Period = parser.value(kGstr1);
            line.outFolder = parser.value(kOut);
            line.passwordFromStdin = parser.isSet(kPasswordStdin);
        }
    } else if (strict && !understood) {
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
                          "  --gstr1 PERIOD      Write the GSTR-1 return of PERIOD (a month as 2026-11,\n"
                          "  --out FOLDER        or a quarter of the financial year as 2026-Q3, that is\n"
                          "                      October to December 2026) into FOLDER, without a\n"
                          "                      window, and exit: 0 when written, 1 with the reason\n"
                          "                      when not. With --password-stdin, the shop server's\n"
                          "                      password is read from the input.\n"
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
