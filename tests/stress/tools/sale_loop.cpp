// Works on a database in a loop until it is killed; used by the crash-safety tests.
//   quillmart_sale_loop sale <data folder> <seed> <products>      records sales paid in parts
//   quillmart_sale_loop backup <data folder> <backup folder>       takes backups
//   quillmart_sale_loop restore <data folder> <backup folder> <file> restores the file
//   quillmart_sale_loop return <data folder> <seed> <invoice id>   takes goods back against it
#include "core/database/database_helper.h"
#include "core/utils/number_format.h"
#include "services/backup_service.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/cart_provider.h"
#include "shop/billing/credit_note.h"
#include "shop/billing/payment.h"
#include "shop/billing/returns_repository.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <random>

namespace {

void started(qint64 n)
{
    if (n == 0) {
        std::fputs("started\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QByteArray mode = argv[1];
    DatabaseHelper database(QString::fromLocal8Bit(argv[2]));
    if (mode == "backup") {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        for (qint64 n = 0;; ++n) {
            BackupService::writeBackup(database, folder, QStringLiteral("20251214_%1").arg(n, 6, 10, QLatin1Char('0')),
                                       n % 2 == 0);
            started(n);
        }
    }
    if (mode == "restore" && argc >= 5) {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        const QString chosen = QString::fromLocal8Bit(argv[4]);
        for (qint64 n = 0;; ++n) {
            BackupService::replaceDatabase(database, chosen, folder, QStringLiteral("20251214_%1").arg(n));
            started(n);
        }
    }
    if (mode == "return" && argc >= 5) {
        std::mt19937 random(quint32(std::atoi(argv[3])));
        const qint64 invoiceId = std::atoll(argv[4]);
        ReturnsRepository returns(database);
        const std::vector<ReturnableLine> lines = CreditNotes::returnable(database.connection(), invoiceId);
        for (qint64 n = 0;; ++n) {
            ReturnRequest request;
            request.invoiceId = invoiceId;
            request.nowMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
            for (const ReturnableLine &line : lines)
                if (random() % 2 == 0)
                    request.quantities.push_back({line.invoiceItemId, 1 + qint64(random() % 3000)});
            if (request.quantities.empty())
                request.quantities.push_back({lines.front().invoiceItemId, 1});
            returns.record(request);
            started(n);
        }
    }
    if (mode != "sale" || argc < 5)
        return 2;
    BillingRepository repository(database);
    std::mt19937 random(quint32(std::atoi(argv[3])));
    const int products = std::atoi(argv[4]);
    for (qint64 n = 0;; ++n) {
        Invoice invoice;
        invoice.invoiceNumber = QStringLiteral("INV-%1").arg(n);
        invoice.customerName = QString(QLatin1String(""));
        invoice.customerPhone = QString(QLatin1String(""));
        invoice.paymentMode = QStringLiteral("Cash");
        invoice.createdAt = QDateTime::currentDateTime();
        const int lines = 1 + int(random() % 5);
        for (int l = 0; l < lines; ++l) {
            Product p;
            p.id = 1 + qint64(random() % quint32(products));
            p.sellingPrice = 10;
            p.gstPercentage = 5;
            const InvoiceItem item = InvoiceItem::priced(p, 1 + qint64(random() % 3));
            invoice.subtotal += item.price * double(item.quantity);
            invoice.total += item.total;
            invoice.items.append(item);
        }
        // Paid in parts, cash handed over for one: the parts are written with the sale or not at all.
        const qint64 total = NumberFormat::toPaisa(invoice.total);
        const qint64 cash = total / 2;
        invoice.paymentMode = Payments::kSplit;
        invoice.payments = {Payment{Payments::kCash, cash, cash + 5000},
                            Payment{Payments::kUpi, total - cash, std::nullopt}};
        repository.createInvoice(invoice);
        started(n);
    }
}
