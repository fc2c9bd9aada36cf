#include "core/platform/command_line.h"

#include "quillmart_version.h"

#include <gtest/gtest.h>

// Help and version are answered even with Qt's own options still in the line; anything else
// unknown is refused only once those are gone.
TEST(CommandLineTest, ReadsHelpVersionAndMistakes)
{
    using Action = CommandLine::Action;
    const struct
    {
        QStringList arguments;
        bool strict;
        Action action;
        QString error;
    } cases[] = {
        {{}, true, Action::Run, {}},
        {{QStringLiteral("--help")}, false, Action::ShowHelp, {}},
        {{QStringLiteral("-h")}, true, Action::ShowHelp, {}},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")},
         false,
         Action::ShowVersion,
         {}},
        {{QStringLiteral("-v")}, true, Action::ShowVersion, {}},
        {{QStringLiteral("-platform"), QStringLiteral("xcb")}, false, Action::Run, {}},
        {{QStringLiteral("--frobnicate")}, true, Action::Refuse, QStringLiteral("Unknown option 'frobnicate'.")},
        {{QStringLiteral("shop.db")}, true, Action::Refuse, QStringLiteral("Unexpected argument 'shop.db'.")},
    };
    for (const auto &c : cases) {
        const CommandLine line = CommandLine::read(QStringList{QStringLiteral("quillmart")} + c.arguments, c.strict);
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, c.error);
    }
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("Quillmart " QUILLMART_VERSION "\n"));
    EXPECT_TRUE(CommandLine::helpText().startsWith(QStringLiteral("Usage: quillmart [options]\n")));
}

// A password is never taken from the program's arguments, where every user of the computer can
// read it: in the address, in either form, the line is refused and says how to give it instead.
TEST(CommandLineTest, APasswordIsNotTakenFromTheArguments)
{
    const auto read = [](const QStringList &arguments) {
        return CommandLine::read(QStringList{QStringLiteral("quillmart")} + arguments, true);
    };
    for (const QString &address : {QStringLiteral("postgresql://shop:pw@host/db"),
                                   QStringLiteral("postgresql://shop@host/db?password=pw&sslmode=require")}) {
        SCOPED_TRACE(address.toStdString());
        const CommandLine line = read({QStringLiteral("--server"), address});
        EXPECT_EQ(line.action, CommandLine::Action::Refuse);
        EXPECT_TRUE(line.error.contains(QStringLiteral("--password-stdin"))) << line.error.toStdString();
        EXPECT_FALSE(line.error.contains(QStringLiteral("pw")));
        EXPECT_FALSE(line.server.has_value());
        EXPECT_TRUE(line.serverPassword.isEmpty());
    }
    const CommandLine piped = read(
        {QStringLiteral("--server"), QStringLiteral("postgresql://shop@host/db"), QStringLiteral("--password-stdin")});
    EXPECT_EQ(piped.action, CommandLine::Action::Run);
    EXPECT_TRUE(piped.passwordFromStdin);
    ASSERT_TRUE(piped.server.has_value());
    EXPECT_EQ(piped.server->uri(), QStringLiteral("postgresql://shop@host:5432/db"));
    const CommandLine alone = read({QStringLiteral("--password-stdin")});
    EXPECT_EQ(alone.action, CommandLine::Action::Refuse);
    EXPECT_EQ(alone.error, QStringLiteral("--password-stdin goes with --server."));
}
