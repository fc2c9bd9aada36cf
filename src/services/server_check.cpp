#include "services/server_check.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"

#include <QLocale>

ServerCheck ServerCheck::run(const QString &uri, const QString &password)
{
    ServerCheck check;
    try {
        auto db = PgConnection::open(uri, password);
        check.reached = true;
        check.encrypted = db->usesTls();
        check.serverVersion = db->query(QStringLiteral("SHOW server_version"))
                                  .front()
                                  .text(QStringLiteral("server_version"))
                                  .section(QLatin1Char(' '), 0, 0);
        const int version = PgSchema::version(*db);
        if (version > DatabaseHelper::kVersion) {
            check.holds = Holds::Newer;
        } else if (version > 0) {
            check.holds = Holds::ThisShop;
            check.invoices =
                db->query(QStringLiteral("SELECT COUNT(*) AS n FROM invoices")).front().integer(QStringLiteral("n"));
        } else if (!db->query(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                                             "current_schema() LIMIT 1"))
                        .empty()) {
            check.holds = Holds::SomethingElse;
        }
    } catch (const PgError &e) {
        check.error = e.message();
    }
    return check;
}

QString ServerCheck::summary() const
{
    if (!reached)
        return QStringLiteral("❌ %1").arg(error);
    const QString connected =
        QStringLiteral("Connected%1 to PostgreSQL %2")
            .arg(encrypted ? QStringLiteral(" (encrypted)") : QStringLiteral(" (not encrypted)"), serverVersion);
    switch (holds) {
    case Holds::Nothing:
        return QStringLiteral("✅ %1: the database is empty, ready to take this shop's data.").arg(connected);
    case Holds::ThisShop:
        return QStringLiteral("✅ %1: it holds a shop with %2 invoices.")
            .arg(connected, QLocale(QLocale::English, QLocale::India).toString(invoices));
    case Holds::Newer:
        return QStringLiteral("⚠️ %1: its data is from a newer Quillmart. Update this counter first.")
            .arg(connected);
    case Holds::SomethingElse:
        return QStringLiteral("⚠️ %1: its database holds tables that are not Quillmart's. Give Quillmart an empty "
                              "database of its own.")
            .arg(connected);
    }
    return connected;
}
