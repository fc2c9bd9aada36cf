#pragma once

class SqlConnection;
struct sqlite3_backup;

// A copy of one database into another through SQLite's backup API, page by page while the
// source stays readable. Begun by the constructor; finished (or abandoned) by the destructor.
class SqlBackup
{
public:
    // Throws SqlError when the copy cannot begin (the destination is busy, for one).
    SqlBackup(SqlConnection &destination, SqlConnection &source);
    ~SqlBackup();

    SqlBackup(const SqlBackup &) = delete;
    SqlBackup &operator=(const SqlBackup &) = delete;

    // Copies every page and finishes; throws SqlError with SQLite's code and message.
    void copyAll();

private:
    SqlConnection &_destination;
    sqlite3_backup *_backup;
};
