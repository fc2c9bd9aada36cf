#pragma once

#include <QString>

// The folders the program reads and writes.
class AppPaths
{
public:
    virtual ~AppPaths() = default;
    // Where "quillmart.db" lives.
    virtual QString appDataDir() const = 0;
    // The user's Documents folder.
    virtual QString documentsDir() const = 0;
    // The program's own assets (logo, fonts).
    virtual QString assetsDir() const = 0;

    static AppPaths &system();
};
