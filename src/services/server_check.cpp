/*
 * Opens one connection to a PostgreSQL server, notes what it finds there and puts that into words
 * for the shop. run fills the fields as it learns them: the connection and its certificate first,
 * then the server's version, then what the database holds. summary reads them back, a certificate
 * mismatch before anything else, and inShopWords turns a raw server error into advice by looking
 * for known phrases in it.
 */
#include "services/server_check.h"

#include "core/errors/app_error.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"

#include <QLocale>

// Failures of the connection or its queries end up in the error field; only exceptions that are
// not a PgError reach the caller.
ServerCheck ServerCheck::run(const QString &uri, const QString &password, const ServerTrust &trust)
{
    ServerCheck check;
    try {
        auto db = PgConnection::open(uri, password, trust);
        check.reached = true;
        check.encrypted = db->usesTls();
        check.certificate = db->certificate();
        // True when nothing was trusted for this server beforehand and it showed a certificate,
        // which summary then tells the owner to compare.
        check.firstCertificate = trust.certificate.isEmpty() && !check.certificate.isEmpty();
        // The server may add its packaging after the number; only the part before the first space
        // is kept, "15.18".
        check.serverVersion = db->query(QStringLiteral("SHOW server_version"))
                                  .front()
                                  .text(QStringLiteral("server_version"))
                                  .section(QLatin1Char(' '), 0, 0);
        // The schema version decides first. If kVersion were 7, version 8 would be Newer and 1 to
        // 7 ThisShop; at 0 the database is searched for any table at all. Invoices are counted
        // only for ThisShop, as a newer schema may have other tables.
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
            // One table is enough to get here. With none, holds keeps its initial Nothing, which
            // means an empty database.
            check.holds = Holds::SomethingElse;
        }
    } catch (const CertificateChangedError &e) {
        // This handler must stand before the one for PgError, from which this error derives; the
        // general one would keep the message but lose both fingerprints. A filled keptCertificate
        // is how summary knows of the mismatch.
        check.certificate = e.shown();
        check.keptCertificate = e.kept();
        check.error = e.message();
    } catch (const PgError &e) {
        check.error = e.message();
    }
    return check;
}

// The advice comes first, then kDetailsMark and the server's own words, so the original text is
// not lost. An error that matches no phrase is only made into a sentence.
QString ServerCheck::inShopWords(const QString &error)
{
    // The first match wins, so narrow phrases must stand above broad ones. A missing table's
    // error, relation "invoices" does not exist, also contains "does not exist" and would
    // otherwise be blamed on the database name or user. In the same way "does not support SSL" and
    // "certificate" stand above "SSL", and "shows a certificate other than" above "certificate".
    const struct
    {
        const char *cause;
        const char *words;
    } known[] = {
        {"Connection refused",
         "No shop server answers at that address and port: check that the server computer is "
         "on and its PostgreSQL is running, and the port."},
        {"could not translate host name", "No computer of that name is known on this network: check the host."},
        {"Name or service not known", "No computer of that name is known on this network: check the host."},
        {"No route to host", "The server computer cannot be reached on this network: check the cable or Wi-Fi."},
        {"timeout expired", "The server did not answer in time: check that it is on and on this network."},
        {"timed out", "The server did not answer in time: check that it is on and on this network."},
        {"password authentication failed", "The server refused this user name or password."},
        {"no password supplied", "The server asks for a password: type it."},
        {"relation",
         "The shop server's database lacks Quillmart's tables (something else removed them): choose the server "
         "again under Settings, Shop server, to make them."},
        {"not currently accepting connections",
         "The shop server's database is being restored or removed right now: Quillmart tries again by itself."},
        {"terminating connection", "The shop server was restarted or stopped: Quillmart tries again by itself."},
        {"closed the connection unexpectedly",
         "The shop server ended the connection (it may be restarting): Quillmart tries again by itself."},
        {"did not answer for",
         "The shop server stopped answering: check the network cable or Wi-Fi, and that the server computer is "
         "on."},
        {"does not exist", "The server has no database or user of that name."},
        {"no pg_hba.conf entry",
         "The server does not let this computer in: its PostgreSQL settings must allow "
         "this computer."},
        {"does not support SSL",
         "The server does not encrypt its connections, so the password and the sales would cross the network "
         "readable. Give the server a certificate (ssl = on), or tick \u201cAllow unencrypted connections (not "
         "recommended)\u201d under Settings, Shop server."},
        {"channel binding",
         "The server did not ask for the password in the way that proves who answers (SCRAM with channel "
         "binding), so it was not sent. On the server, set password_encryption = 'scram-sha-256' and set the "
         "user's password again."},
        {"shows a certificate other than",
         "The shop server shows a certificate other than the one this counter trusts, so nothing was sent to it."},
        {"certificate", "The server's identity could not be checked: its certificate is not the one trusted."},
        {"SSL", "A secure connection to the server could not be made."},
    };
    for (const auto &k : known) {
        if (error.contains(QLatin1String(k.cause), Qt::CaseInsensitive))
            return QLatin1String(k.words) + AppError::kDetailsMark + error.trimmed();
    }
    return AppError::asSentence(error);
}

QString ServerCheck::summary() const
{
    // Tested before reached, which is false as well when the connection was given up over the
    // certificate; the general branch would not show the two fingerprints to compare.
    if (!keptCertificate.isEmpty())
        return QStringLiteral("❌ The server shows a certificate other than the one this counter trusts, so nothing "
                              "was sent to it.\nTrusted: SHA-256 %1\nShown: SHA-256 %2\nIf the server was given a "
                              "new certificate, press Trust the New Certificate. If not, another computer may be "
                              "answering as the server.")
            .arg(keptCertificate, certificate);
    if (!reached)
        return QStringLiteral("❌ ") + inShopWords(error);
    const QString connected =
        QStringLiteral("Connected%1 to PostgreSQL %2")
            .arg(encrypted ? QStringLiteral(" (encrypted)") : QStringLiteral(" (not encrypted)"), serverVersion);
    QString line;
    // There is no default, so a value added to Holds needs its own case here, or its line stays
    // empty.
    switch (holds) {
    case Holds::Nothing:
        line = QStringLiteral("✅ %1: the database is empty, ready to take this shop's data.").arg(connected);
        break;
    case Holds::ThisShop:
        // The count is grouped by a fixed locale, not the computer's: 1234 shows as "1,234".
        line = QStringLiteral("✅ %1: it holds a shop with %2 invoices.")
                   .arg(connected, QLocale(QLocale::English, QLocale::India).toString(invoices));
        break;
    case Holds::Newer:
        line =
            QStringLiteral("⚠️ %1: its data is from a newer Quillmart. Update this counter first.").arg(connected);
        break;
    case Holds::SomethingElse:
        line = QStringLiteral("⚠️ %1: its database holds tables that are not Quillmart's. Give Quillmart an empty "
                              "database of its own.")
                   .arg(connected);
        break;
    }
    // Without a certificate, as on an unencrypted connection, there is no fingerprint to add.
    if (certificate.isEmpty())
        return line;
    // arg applies to the bracketed sentence alone, before it is joined on, so the text already in
    // line is not searched for placeholders.
    return line
        + (firstCertificate ? QStringLiteral("\nIts certificate, SHA-256 %1, is trusted for this server from now on: "
                                             "compare it with the one the server's set-up printed.")
                            : QStringLiteral("\nIts certificate is the one trusted: SHA-256 %1."))
              .arg(certificate);
}
