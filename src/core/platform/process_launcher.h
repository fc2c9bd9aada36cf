#pragma once

#include <QString>
#include <QStringList>

// Starts other programs (the file manager) and ends this one.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    // Starts a program with an argument list, never through a shell.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Shows a folder in the desktop's file manager.
    virtual bool openFolder(const QString &path) = 0;
    // Ends the process with the given status.
    virtual void exit(int status) = 0;

    static ProcessLauncher &system();
};
