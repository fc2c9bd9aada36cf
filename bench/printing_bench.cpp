#include "core/utils/print_helper.h"
#include "services/printing_service.h"

#include <benchmark/benchmark.h>

namespace {

const ShopDetails kShop{QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh Gupta"),
                        QStringLiteral("12 MG Road, Pune"), QStringLiteral("98765 43210"),
                        QStringLiteral("27ABCDE1234F1Z5")};
const QString kFonts = QStringLiteral(QUILLMART_BENCH_ASSETS "/fonts");

Invoice checkoutInvoice(int lines)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-1765726500000");
    invoice.customerName = QStringLiteral("Anita Sharma");
    invoice.customerPhone = QStringLiteral("90000 12345");
    invoice.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < lines; ++i)
        invoice.items.append(InvoiceItem{i, QStringLiteral("Product %1").arg(i), 2, 120, 5, 18, 41.4, 271.4});
    return invoice;
}

const Row kInvoiceRow{{QStringLiteral("invoice_number"), QStringLiteral("INV-1")},
                      {QStringLiteral("subtotal"), 800.0},
                      {QStringLiteral("cgst"), 26.25},
                      {QStringLiteral("sgst"), 26.25},
                      {QStringLiteral("total"), 842.5},
                      {QStringLiteral("payment_mode"), QStringLiteral("UPI")},
                      {QStringLiteral("created_at"), QStringLiteral("2025-12-14T21:05:00.000")}};

std::vector<Row> itemRows(int count)
{
    std::vector<Row> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Row{{QStringLiteral("product_name"), QStringLiteral("Product %1").arg(i)},
                            {QStringLiteral("quantity"), qint64(2)},
                            {QStringLiteral("price"), 120.0},
                            {QStringLiteral("discount"), 5.0},
                            {QStringLiteral("gst_amount"), 41.4},
                            {QStringLiteral("total"), 271.4}});
    return items;
}

// The A4 invoice printed at checkout, with a cart of 12 lines and the Roboto faces embedded.
void BM_CheckoutInvoice(benchmark::State &state)
{
    const Invoice invoice = checkoutInvoice(12);
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintingService::_generatePdf(invoice, kShop, kFonts));
}
BENCHMARK(BM_CheckoutInvoice)->Unit(benchmark::kMillisecond);

// The same page for a 1,000-line cart: rows are cut to fit, with a note.
void BM_CheckoutInvoice1000Lines(benchmark::State &state)
{
    const Invoice invoice = checkoutInvoice(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintingService::_generatePdf(invoice, kShop, kFonts));
}
BENCHMARK(BM_CheckoutInvoice1000Lines)->Unit(benchmark::kMillisecond);

// A 40-line thermal receipt reprint.
void BM_ThermalReceipt40(benchmark::State &state)
{
    const std::vector<Row> items = itemRows(40);
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintHelper::buildDocument(QStringLiteral("Thermal"), kInvoiceRow, items, kShop, now));
}
BENCHMARK(BM_ThermalReceipt40)->Unit(benchmark::kMillisecond);

// A 1,000-line A4 reprint over many pages.
void BM_A4Reprint1000Lines(benchmark::State &state)
{
    const std::vector<Row> items = itemRows(1000);
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintHelper::buildDocument(QStringLiteral("A4"), kInvoiceRow, items, kShop, now));
}
BENCHMARK(BM_A4Reprint1000Lines)->Unit(benchmark::kMillisecond);

} // namespace
