#include "services/server_transfer.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"
#include "core/database/sql_connection.h"
#include "core/database/sql_transaction.h"
#include "core/platform/replace_file.h"
#include "services/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The tables of one shop, locked against every other counter while they are replaced, in the
// order a sale, a return, a cash movement or a payment received takes them (the counter's day and
// its cash, the invoice, its lines and payments, the credit note and its lines, the products'
// stock, the buyer, the receipt): one under way is waited for, and never waits on a table the
// restore holds while holding one it needs.
const QString kTables = QStringLiteral(
    "days, cash_movements, invoices, invoice_items, payments, credit_notes, credit_note_items, products, customers, "
    "receipts, shop_profile");

// A folder beside `target`, so that the finished file is renamed into place on one volume.
QTemporaryDir workBeside(const QString &target)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    if (!makePrivateFolder(folder.path()))
        throw AppError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder.path())));
    QTemporaryDir work(folder.filePath(QStringLiteral(".quillmart-XXXXXX")));
    if (!work.isValid())
        throw AppError(QStringLiteral("Could not write in the folder %1: %2")
                           .arg(QDir::toNativeSeparators(folder.path()), work.errorString()));
    return work;
}

void check(const ShopCopy::Totals &source, const ShopCopy::Totals &copied)
{
    if (!copied.matches(source))
        throw CopyMismatchError(source.differenceFrom(copied));
}

// The server's shop, as the caller's transaction on it sees it, written to a new shop file at
// `target`: the whole file or none.
ShopCopy::Totals copyToFile(PgConnection &server, const QString &target)
{
    QTemporaryDir work = workBeside(target);
    DatabaseHelper file(work.path()); // a new file with the current tables
    ShopCopy::Totals there;
    {
        // The server may hold sale lines whose product an old file had lost (its references
        // unchecked): they are copied as they stand, as a restore of that file copied them in.
        file.database().exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        SqlTransaction writing(file.database(), SqlTransaction::Mode::Immediate);
        there = ShopCopy::totalsOf(server);
        ShopCopy::copy(server, file.database());
        check(there, ShopCopy::totalsOf(file.database()));
        writing.commit();
    }
    file.close();
    const QString written = QDir(work.path()).filePath(DatabaseHelper::kFileName);
    makePrivateFile(written); // a backup is its owner's alone, as a file's backup is
    replaceFile(written, target);
    return there;
}

} // namespace

ServerNotEmptyError::ServerNotEmptyError(const QString &where, qint64 invoices)
    : AppError(QStringLiteral("The database %1 on the shop server already holds a shop's data (%2 invoices). "
                              "Nothing was copied: move a shop only into an empty database.")
                   .arg(where)
                   .arg(invoices))
{
}

MoveOutcomeUnknownError::MoveOutcomeUnknownError(const QString &account)
    : AppError(QStringLiteral("The shop server %1 went away while this shop's data was being copied to it, and does "
                              "not answer now: whether it holds the shop is not known. This counter still uses its "
                              "file. When the server answers, move the data again: a server that already holds this "
                              "shop whole is taken as it is.")
                   .arg(account))
{
}

ShopCopy::Totals ServerTransfer::moveToServer(SqlConnection &local, PgConnection &server)
{
    PgSchema::ensure(server);
    SqlTransaction transaction(server);
    server.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(kTables));
    const ShopCopy::Totals there = ShopCopy::totalsOf(server);
    for (const auto &[table, count] : there.rows)
        if (count > 0)
            throw ServerNotEmptyError(server.where(), there.invoices());

    SqlTransaction reading(local, SqlTransaction::Mode::Deferred); // one view of the file throughout
    const ShopCopy::Totals here = ShopCopy::totalsOf(local);
    ShopCopy::copy(local, server);
    check(here, ShopCopy::totalsOf(server));
    transaction.commit();
    return here;
}

bool ServerTransfer::holdsTheShopOf(SqlConnection &local, PgConnection &server)
{
    SqlTransaction reading(local, SqlTransaction::Mode::Deferred);
    return ShopCopy::totalsOf(server).matches(ShopCopy::totalsOf(local));
}

ShopCopy::Totals ServerTransfer::backupToFile(PgConnection &server, const QString &target)
{
    SqlTransaction snapshot(server, SqlTransaction::Mode::Snapshot);
    const ShopCopy::Totals there = copyToFile(server, target);
    snapshot.commit();
    return there;
}

ShopCopy::Totals ServerTransfer::restoreFromFile(PgConnection &server, const QString &backup, const QString &safetyCopy)
{
    BackupService::checkRestorable(backup);
    // The backup itself is never changed: an older one is upgraded in a copy.
    QTemporaryDir work = workBeside(safetyCopy);
    const QString copy = QDir(work.path()).filePath(DatabaseHelper::kFileName);
    if (!QFile::copy(backup, copy))
        throw AppError(QStringLiteral("Could not read the backup %1").arg(QDir::toNativeSeparators(backup)));
    DatabaseHelper file(work.path());
    const ShopCopy::Totals here = ShopCopy::totalsOf(file.database());

    PgSchema::ensure(server);
    SqlTransaction transaction(server);
    server.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(kTables));
    // The shop as it stands once no counter can write, every sale committed before the lock in
    // it, is kept before it is replaced.
    copyToFile(server, safetyCopy);
    server.exec(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(kTables));
    ShopCopy::copy(file.database(), server);
    check(here, ShopCopy::totalsOf(server));
    // Every counter reads the shop afresh once the restore is in.
    server.exec(QStringLiteral("NOTIFY quillmart_shop, 'restored'"));
    transaction.commit();
    return here;
}
