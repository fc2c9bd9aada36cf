#include "core/utils/print_helper.h"
#include "services/printing_service.h"

#include <benchmark/benchmark.h>

namespace {

const ShopDetails kShop{QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh Gupta"),
                        QStringLiteral("12 MG Road, Pune"), QStringLiteral("98765 43210"),
                        QStringLiteral("27ABCDE1234F1Z5")};

// The A4 invoice printed at checkout, with a cart of 12 lines and the Roboto faces embedded.
void BM_CheckoutInvoice(benchmark::State &state)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-1765726500000");
    invoice.customerName = QStringLiteral("Anita Sharma");
    invoice.customerPhone = QStringLiteral("90000 12345");
    invoice.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < 12; ++i)
        invoice.items.append(InvoiceItem{i, QStringLiteral("Product %1").arg(i), 2, 120, 5, 18, 41.4, 271.4});
    const QString fonts = QStringLiteral(QUILLMART_BENCH_ASSETS "/fonts");
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintingService::_generatePdf(invoice, kShop, fonts));
}
BENCHMARK(BM_CheckoutInvoice)->Unit(benchmark::kMillisecond);

// A 40-line thermal receipt reprint.
void BM_ThermalReceipt40(benchmark::State &state)
{
    const Row invoice{{QStringLiteral("invoice_number"), QStringLiteral("INV-1")},
                      {QStringLiteral("subtotal"), 800.0},
                      {QStringLiteral("cgst"), 26.25},
                      {QStringLiteral("sgst"), 26.25},
                      {QStringLiteral("total"), 842.5},
                      {QStringLiteral("payment_mode"), QStringLiteral("UPI")},
                      {QStringLiteral("created_at"), QStringLiteral("2025-12-14T21:05:00.000")}};
    std::vector<Row> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Row{{QStringLiteral("product_name"), QStringLiteral("Product %1").arg(i)},
                            {QStringLiteral("quantity"), qint64(2)},
                            {QStringLiteral("price"), 120.0},
                            {QStringLiteral("discount"), 5.0},
                            {QStringLiteral("gst_amount"), 41.4},
                            {QStringLiteral("total"), 271.4}});
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintHelper::buildDocument(QStringLiteral("Thermal"), invoice, items, kShop, now));
}
BENCHMARK(BM_ThermalReceipt40)->Unit(benchmark::kMillisecond);

} // namespace
