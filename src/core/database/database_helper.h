#pragma once

#include "core/database/pg_connection.h"
#include "core/errors/app_error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class Database;
class PgConnection;
class QThread;
class SqlConnection;

// Owns the program's one SQLite connection and its schema. Used only on the database thread.
class DatabaseHelper
{
public:
    static constexpr int kVersion = 13;
    static inline const QString kFileName = QStringLiteral("quillmart.db");

    // The program's helper, on "quillmart.db" in the application data folder of the folders seam.
    static DatabaseHelper &instance();

    // A helper on "quillmart.db" inside the given folder.
    explicit DatabaseHelper(QString folder);
    ~DatabaseHelper();

    DatabaseHelper(const DatabaseHelper &) = delete;
    DatabaseHelper &operator=(const DatabaseHelper &) = delete;

    // The open connection; opens the file first when none is open. Throws when it cannot.
    // Once confined, using it on any other thread stops the program: that is a programming error.
    // A file replaced while open (another copy put in its place) is opened again, and
    // onReplaced is told; a file moved or deleted while open is not made anew (that would be
    // a blank shop): every use fails with DataFileGoneError until it is back or restored.
    // A file found damaged (checkFile()) is not used until it passes the check: DamagedDataError.
    SqlConnection &database();
    // Closes the connection, if any; the next database() opens the file again.
    void close();
    // PRAGMA quick_check on the file (run once the start's first pages are read, so it never
    // holds them up): a file that fails it is closed and refused, with DamagedDataError, at
    // every opening until it passes, so nothing is written into it until it is restored or
    // mended. Nothing to check on a shop server. Given giveWay, the check stops as soon as it
    // says true (another job is waiting: a sale is not held up behind a long check) and returns
    // false, to be run again later; true once the file has been checked and found sound.
    bool checkFile(const std::function<bool()> &giveWay = {});
    // After a failure on the file: when SQLite said the file is damaged or could not be read
    // (a corrupt page, not a database, an I/O error), checkFile() decides. True when the file
    // was found damaged; never throws.
    bool checkAfterFailure(int sqliteCode);

    // The shop's data, wherever it is kept: the file's connection, or the shop server's once
    // useServer() was called. Repositories and reports reach the data only through this.
    // A server connection that broke is opened again on the next use, and the server's
    // tables are made or checked at each opening. Throws PgError when the server cannot be
    // reached. Once the server has refused the password, that refusal is thrown again without
    // asking the server, until useServer() is given a password again: a wrong password tried
    // at every action would trip a lockout or an intrusion filter.
    Database &connection();
    // connection() as the server's, while the data is on one.
    PgConnection &server();
    // From now on the shop's data is on the PostgreSQL server at `uri` (a libpq URI; the
    // password apart), trusted as `trust` says. Without a certificate to trust, the first one
    // the server shows is trusted from then on (serverSettings() gives it). The file stays as
    // it is.
    void useServer(QString uri, QString password = {}, ServerTrust trust = {});
    bool usesServer() const { return !_server.uri.isEmpty(); }
    // The server's URI, password and trust; empty while the data is the file.
    const ServerSettings &serverSettings() const { return _server; }

    QString path() const;

    // Every table and its columns, in order, as a file of the given version (1 up to
    // kVersion) has them: read from the schema this program creates, less what later
    // upgrades added.
    static std::map<QString, QStringList> schemaOf(int version);
    // What the file lacks to be this program's data of the given version (1 up to kVersion):
    // the first "table.column" (or "table") missing, or an empty text when it has them all.
    // Throws SqlError when its tables cannot be read.
    static QString missingFrom(SqlConnection &db, int version);

    // Only the given thread may use the connection from now on.
    void confineTo(const QThread *thread) { _owner = thread; }

    // Called on the database thread when the file was found replaced and opened again.
    void setOnReplaced(std::function<void()> onReplaced) { _onReplaced = std::move(onReplaced); }

private:
    void checkThread() const;
    static void refuseNewer(int version);
    std::unique_ptr<SqlConnection> _initDB();
    static void _onConfigure(SqlConnection &db);
    static void _createDB(SqlConnection &db, int version);
    static void _onUpgrade(SqlConnection &db, int oldVersion, int newVersion);

    bool hasMoved() const;
    // PRAGMA quick_check's first finding; empty when the file is sound.
    static QString damageIn(SqlConnection &db);

    QString _folder;
    std::unique_ptr<SqlConnection> _db;
    ServerSettings _server;
    std::unique_ptr<PgConnection> _serverConnection;
    std::optional<PgError> _loginRefused;
    bool _openedOnce = false;
    bool _suspect = false; // found damaged: checked at each opening until it passes
    std::function<void()> _onReplaced;
    const QThread *_owner = nullptr;
};

// The data file is not this program's: another program's SQLite file, or one without the
// tables its version has. It is not opened, and not changed.
class NotOurDataError : public AppError
{
public:
    NotOurDataError(const QString &path, const QString &why);
};

// The data file was written by a newer Quillmart: it is not opened, and not changed.
class NewerDataError : public AppError
{
public:
    explicit NewerDataError(int version);
    int version() const { return _version; }

private:
    int _version;
};

// The data file is damaged (PRAGMA quick_check found a fault in it): nothing is read from it
// or written to it until it is restored. details() has SQLite's own words.
class DamagedDataError : public AppError
{
public:
    explicit DamagedDataError(const QString &details);
    QString details() const { return _details; }

private:
    QString _details;
};

// The data file was moved or deleted while the program had it open.
class DataFileGoneError : public AppError
{
public:
    explicit DataFileGoneError(const QString &path);
};
