#pragma once

#include "core/database/server_address.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked for on its command line. `--help` and `--version` are answered
// before any window (or display) is needed.
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, ExportGstr1, Refuse };

    Action action = Action::Run;
    QString error; // why the line was refused, when it was
    // --server: the counter works on this shop server from now on. A password written in the
    // address is refused (every user of the computer can read a program's arguments); with
    // --password-stdin the program reads it from its input, once, into serverPassword.
    std::optional<ServerAddress> server;
    bool passwordFromStdin = false;
    QString serverPassword;
    // --gstr1 PERIOD --out FOLDER: the return written without a window, on the data this
    // counter uses (with --password-stdin, the shop server's password read from the input).
    QString gstr1Period;
    QString outFolder;

    // `arguments` starts with the program's name, as QCoreApplication::arguments() does.
    // Before the window is made, Qt's own options (-platform, -style, ...) are still in the
    // list, so an option not known here is only refused once `strict` is set.
    static CommandLine read(const QStringList &arguments, bool strict);

    static QString helpText();
    static QString versionText();
};
