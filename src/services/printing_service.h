#pragma once

#include "core/utils/shop_details.h"
#include "features/billing/domain/invoice_model.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>

class DatabaseHelper;
class DatabaseThread;
class PrintFacility;
class QWidget;

// Prints the invoice a checkout has just recorded: one A4 page with the shop's profile.
class PrintingService
{
public:
    // The window the print dialog opens over, asked for when the dialog opens (it may be gone).
    using WindowProvider = std::function<QWidget *()>;

    PrintingService(DatabaseThread &databaseThread, DatabaseHelper &database, PrintFacility &facility, QString fontsDir,
                    WindowProvider dialogParent = {});

    // Reads the shop profile, builds the document and hands it to the print dialog. Ends
    // when the dialog has closed, printed or cancelled; any failure ends it with the error.
    QFuture<void> printInvoice(const Invoice &invoice);

    // The document's bytes. Roboto comes from fontsDir; a missing face falls back to Helvetica.
    static QByteArray _generatePdf(const Invoice &invoice, const ShopDetails &shop, const QString &fontsDir);

private:
    DatabaseThread &_databaseThread;
    DatabaseHelper &_database;
    PrintFacility &_facility;
    QString _fontsDir;
    WindowProvider _dialogParent;
};
