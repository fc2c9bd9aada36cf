#pragma once

#include <QString>

class QWidget;

// The system's file-open dialog; tests answer it in advance.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    // The chosen folder, or an empty text when the user cancelled.
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) = 0;

    static FileDialog &system();
};
