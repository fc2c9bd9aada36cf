#pragma once

#include "core/database/pg_connection.h"

#include <QString>

// What "Test connection" finds at a shop server's address: whether it answers, whether the
// connection is encrypted, and what its database holds. Reads only; creates nothing.
struct ServerCheck
{
    enum class Holds {
        Nothing, // reachable, and the database is empty: ready to take a shop
        ThisShop, // Quillmart's tables of this version
        Newer, // a newer Quillmart's: this one must be updated first
        SomethingElse, // tables that are not Quillmart's
    };

    bool reached = false;
    bool encrypted = false;
    // The SHA-256 fingerprint of the certificate the server showed (also when it is not the one
    // trusted), and whether it is trusted from now on for the first time.
    QString certificate;
    bool firstCertificate = false;
    // Not the one trusted: the one kept, which the server did not show. Nothing was sent.
    QString keptCertificate;
    QString serverVersion; // "15.18"
    Holds holds = Holds::Nothing;
    qint64 invoices = 0; // when it holds a shop
    QString error; // why it was not reached

    // One line for the screen: "✅ Connected (encrypted) to PostgreSQL 15.18: 1,234 invoices."
    // Not reached: the cause in the shop's words, with libpq's own after AppError::kDetailsMark.
    QString summary() const;
    static QString inShopWords(const QString &error);

    static ServerCheck run(const QString &uri, const QString &password = {}, const ServerTrust &trust = {});
};
