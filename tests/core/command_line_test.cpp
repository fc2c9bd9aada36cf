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
