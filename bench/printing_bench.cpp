#include "services/invoice_document.h"

#include <benchmark/benchmark.h>

namespace {

const ShopDetails kShop{QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh Gupta"),
                        QStringLiteral("12 MG Road, Pune"), QStringLiteral("98765 43210"),
                        QStringLiteral("27ABCDE1234F1Z5")};
const QString kFonts = QStringLiteral(QUILLMART_BENCH_ASSETS "/fonts");

// Every other name in Devanagari, so shaping and font fallback are part of the figures.
QString productName(int i)
{
    return i % 2 ? QString::fromUtf8("चीनी 1kg श्री %1").arg(i) : QStringLiteral("Basmati Rice 5kg %1").arg(i);
}

Invoice checkoutInvoice(int lines)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-1765726500000");
    invoice.customerName = QStringLiteral("Anita Sharma");
    invoice.customerPhone = QStringLiteral("90000 12345");
    invoice.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < lines; ++i)
        invoice.items.append(InvoiceItem{i, productName(i), 2, 120, 5, 18, 41.4, 271.4, QStringLiteral("1006"),
                                         QStringLiteral("pcs"), std::nullopt, std::nullopt});
    return invoice;
}

// A stored invoice as the history hands it to a reprint.
Invoice storedInvoice(int lines)
{
    Invoice invoice = checkoutInvoice(lines);
    invoice.invoiceNumber = QStringLiteral("INV-1");
    invoice.subtotal = 800;
    invoice.cgst = invoice.sgst = 26.25;
    invoice.total = 842.5;
    invoice.paymentMode = QStringLiteral("UPI");
    invoice.createdAt = QDateTime(QDate(2025, 12, 14), QTime(21, 5));
    return invoice;
}

// The A4 invoice printed at checkout with the Roboto faces embedded; by lines in the cart.
// The longer carts continue on further pages, so the time per line shows the layout stays
// linear.
void BM_CheckoutInvoice(benchmark::State &state)
{
    const Invoice invoice = checkoutInvoice(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceDocument::checkout(invoice, kShop, kFonts));
    state.counters["per_line_us"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckoutInvoice)->Arg(3)->Arg(12)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond);

// The reprints, each layout by lines.
template <const char *Layout> void BM_Reprint(benchmark::State &state)
{
    const Invoice invoice = storedInvoice(int(state.range(0)));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceDocument::reprint(QString::fromLatin1(Layout), invoice, kShop, now));
}
constexpr char kThermal[] = "Thermal";
constexpr char kThermal58[] = "Thermal58";
constexpr char kA4[] = "A4";
constexpr char kA5[] = "A5";
BENCHMARK_TEMPLATE(BM_Reprint, kThermal)->Arg(3)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Reprint, kThermal58)->Arg(3)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Reprint, kA4)->Arg(3)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Reprint, kA5)->Arg(3)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
