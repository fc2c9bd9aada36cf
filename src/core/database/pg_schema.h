#pragma once

#include "core/errors/app_error.h"

#include <QStringList>

#include <map>

class PgConnection;

// The shop's tables on a PostgreSQL server: the same tables, columns and version as the SQLite
// file (integers as bigint, amounts as double precision, dates as the same text), and one more
// guarantee the server needs with several counters: an invoice number is unique.
class PgSchema
{
public:
    // Creates the tables in an empty database, or checks the version of ours. Counters that
    // start at the same moment take turns. Throws NewerDataError for a newer version, and
    // ForeignDatabaseError for a database that holds tables of something else.
    static void ensure(PgConnection &db);

    // The version the database holds, 0 when it holds none of ours.
    static int version(PgConnection &db);

    // A copy of a file's rows sets the references between tables aside, and adds them back
    // without checking the rows already there: an old file may hold a sale line whose product
    // was deleted while its references went unchecked. New rows and deletions are checked as
    // ever.
    static void setReferencesAside(PgConnection &db);
    static void addReferences(PgConnection &db, bool checkExisting);

    // The notices of sales and catalogue changes are set aside while a whole shop is copied
    // in (a million of them would tell the counters nothing), and put back after.
    static void setNoticesAside(PgConnection &db, bool aside);

    // Table names to their columns, in order, as the server has them.
    static std::map<QString, QStringList> schemaOf(PgConnection &db);
};

// The server's database holds tables that are not Quillmart's: nothing is created there.
class ForeignDatabaseError : public AppError
{
public:
    explicit ForeignDatabaseError(const QString &where, const QStringList &tables);
};
