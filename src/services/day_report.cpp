#include "services/day_report.h"

#include "core/pdf/pdf_column_block.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_page_layout.h"
#include "core/pdf/pdf_row_block.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"
#include "core/pdf/pdf_text_block.h"
#include "core/utils/number_format.h"
#include "services/invoice_document.h"
#include "shop/billing/payment.h"

#include <QLocale>

namespace {

QString money(qint64 paise)
{
    return NumberFormat::rupeesFromPaisa(paise);
}

QString percent(double rate)
{
    return NumberFormat::plain(rate) + QLatin1Char('%');
}

// The modes in the order the counter offers them, then any other found, each once.
QStringList modesOf(const std::map<QString, qint64> &byMode)
{
    QStringList modes = Payments::modes();
    for (const auto &[mode, amount] : byMode)
        if (!modes.contains(mode))
            modes << mode;
    return modes;
}

void addByMode(std::vector<DayReport::Line> &lines, const std::map<QString, qint64> &byMode, const QString &totalLabel,
               qint64 total)
{
    for (const QString &mode : modesOf(byMode)) {
        const auto found = byMode.find(mode);
        lines.push_back({DayReport::Line::Kind::Row, mode, money(found == byMode.end() ? 0 : found->second)});
    }
    lines.push_back({DayReport::Line::Kind::Total, totalLabel, money(total)});
}

QString range(const QString &first, const QString &last)
{
    if (first.isEmpty())
        return QStringLiteral("None");
    return first == last ? first : first + QStringLiteral(" to ") + last;
}

} // namespace

QString DayReport::title(const DayFigures &figures)
{
    return figures.day.closed() ? QStringLiteral("Z Report") : QStringLiteral("X Report");
}

QString DayReport::differenceText(qint64 difference)
{
    if (difference < 0)
        return QStringLiteral("Shortage ") + money(-difference);
    if (difference > 0)
        return QStringLiteral("Excess ") + money(difference);
    return QStringLiteral("None");
}

QString DayReport::timeText(const QDateTime &at)
{
    return QLocale(QLocale::English, QLocale::India).toString(at, QStringLiteral("d MMM yyyy, h:mm AP"));
}

std::vector<DayReport::Line> DayReport::lines(const DayFigures &f, const QDateTime &now)
{
    using Kind = Line::Kind;
    std::vector<Line> lines{
        {Kind::Row, QStringLiteral("Counter"), f.day.counter},
        {Kind::Row, QStringLiteral("Opened"), timeText(f.day.openedAt)},
    };
    if (f.day.closedAt)
        lines.push_back({Kind::Row, QStringLiteral("Closed"), timeText(*f.day.closedAt)});
    else
        lines.push_back({Kind::Row, QStringLiteral("Printed"), timeText(now)});
    lines.push_back({Kind::Total, QStringLiteral("Opening float"), money(f.day.openingFloat)});

    lines.push_back({Kind::Heading, QStringLiteral("Sales by mode"), {}});
    addByMode(lines, f.sales, QStringLiteral("Total sales"), f.salesTotal());
    lines.push_back({Kind::Heading, QStringLiteral("Refunds by mode"), {}});
    addByMode(lines, f.refunds, QStringLiteral("Total refunds"), f.refundsTotal());

    if (!f.received.empty()) {
        lines.push_back({Kind::Heading, QStringLiteral("Payments received from customers"), {}});
        addByMode(lines, f.received, QStringLiteral("Total received"), f.receivedTotal());
    }

    lines.push_back({Kind::Heading, QStringLiteral("Cash in and out"), {}});
    for (const CashMovement &movement : f.movements)
        lines.push_back({Kind::Row,
                         (movement.amount > 0 ? QStringLiteral("In: ") : QStringLiteral("Out: ")) + movement.reason,
                         money(movement.amount)});
    lines.push_back({Kind::Row, QStringLiteral("Cash in"), money(f.cashIn())});
    lines.push_back({Kind::Row, QStringLiteral("Cash out"), money(f.cashOut())});

    lines.push_back({Kind::Heading, QStringLiteral("Cash in the drawer"), {}});
    lines.push_back({Kind::Total, QStringLiteral("Expected cash"), money(f.expectedCash())});
    if (f.day.counted) {
        if (const std::optional<std::map<int, int>> count = DayBook::readCount(f.day.denominations)) {
            // Largest first, as the drawer is counted.
            for (const int note : DayBook::denominations()) {
                if (const auto pieces = count->find(note); pieces != count->end())
                    lines.push_back({Kind::Row, QStringLiteral("₹%1 × %2").arg(note).arg(pieces->second),
                                     money(qint64(note) * 100 * pieces->second)});
            }
        }
        lines.push_back({Kind::Total, QStringLiteral("Counted cash"), money(*f.day.counted)});
        lines.push_back({Kind::Total, QStringLiteral("Difference"), differenceText(*f.difference())});
    }

    lines.push_back({Kind::Heading, QStringLiteral("GST by rate (sales less returns)"), {}});
    qint64 gst = 0;
    for (const DayTaxRow &row : f.gst) {
        lines.push_back({Kind::Row, QStringLiteral("Taxable at ") + percent(row.rate), money(row.taxable)});
        if (row.cgst != 0 || row.sgst != 0) {
            lines.push_back({Kind::Row, QStringLiteral("CGST at ") + percent(row.rate / 2), money(row.cgst)});
            lines.push_back({Kind::Row, QStringLiteral("SGST at ") + percent(row.rate / 2), money(row.sgst)});
        }
        if (row.igst != 0)
            lines.push_back({Kind::Row, QStringLiteral("IGST at ") + percent(row.rate), money(row.igst)});
        gst += row.cgst + row.sgst + row.igst;
    }
    lines.push_back({Kind::Total, QStringLiteral("Total GST"), money(gst)});

    lines.push_back({Kind::Heading, QStringLiteral("Bills and credit notes"), {}});
    lines.push_back({Kind::Row, QStringLiteral("Bills"), QString::number(f.bills)});
    lines.push_back({Kind::Row, QStringLiteral("Invoices"), range(f.firstInvoice, f.lastInvoice)});
    lines.push_back({Kind::Row, QStringLiteral("Credit notes"), QString::number(f.creditNotes)});
    lines.push_back({Kind::Row, QStringLiteral("Credit note numbers"), range(f.firstCreditNote, f.lastCreditNote)});
    return lines;
}

QByteArray LinePaper::document(const QString &layoutKey, const ShopDetails &shop, const QString &title,
                               const std::vector<Line> &lines, const QString &footer, const QString &pageName)
{
    PdfDocument document;
    const PageFormat format = InvoiceDocument::pageFormat(layoutKey);
    const bool roll = format.name.startsWith(QStringLiteral("Thermal"));
    const PdfFont normal = document.standardFont(PdfDocument::Standard::Helvetica);
    const PdfFont bold = document.standardFont(PdfDocument::Standard::HelveticaBold);
    const double size = roll ? 9 : 11;
    const auto text = [](const QString &s, const PdfFont &font, double points, PdfAlign align = PdfAlign::Left) {
        return pdfText(s, font, points, align, 0);
    };

    std::vector<PdfBlockPtr> blocks{text(shop.name.toUpper(), bold, roll ? 14 : 20, PdfAlign::Center)};
    if (!shop.address.isEmpty())
        blocks.push_back(text(shop.address, normal, size, PdfAlign::Center));
    if (!shop.gstin.isEmpty())
        blocks.push_back(text(QStringLiteral("GSTIN: ") + shop.gstin, normal, size, PdfAlign::Center));
    blocks.push_back(PdfSpaceBlock::make(6));
    blocks.push_back(text(title.toUpper(), bold, roll ? 12 : 16, PdfAlign::Center));
    blocks.push_back(PdfRuleBlock::make(0.5, 12, roll));

    // Each line a label and its figure, the figure kept whole and the label wrapped beside it.
    for (const Line &line : lines) {
        if (line.kind == Line::Kind::Heading) {
            blocks.push_back(PdfSpaceBlock::make(4));
            blocks.push_back(text(line.label, bold, size));
            continue;
        }
        const PdfFont &face = line.kind == Line::Kind::Total ? bold : normal;
        const PdfBlockPtr value = text(line.value, face, size, PdfAlign::Right);
        // A figure wider than half the paper goes under its label, right-aligned, kept whole.
        if (value->naturalWidth() > (format.width - 2 * format.margin) / 2) {
            blocks.push_back(text(line.label, face, size));
            blocks.push_back(value);
            continue;
        }
        blocks.push_back(
            PdfRowBlock::make({{text(line.label, face, size), 0, 1}, {PdfSpaceBlock::make(0), 6, 0}, {value, 0, 0}}));
    }
    blocks.push_back(PdfRuleBlock::make(0.5, 12, roll));
    if (!footer.isEmpty())
        blocks.push_back(text(footer, normal, size));

    PdfFlow flow;
    flow.blocks = std::move(blocks);
    flow.pageLabel = [normal, pageName](int page, int pages) {
        return pdfText(QStringLiteral("%1: page %2 of %3").arg(pageName).arg(page).arg(pages), normal, 8,
                       PdfAlign::Center);
    };
    PdfPageLayout::layOut(document, format, flow);
    return document.save();
}

QByteArray DayReport::document(const QString &layoutKey, const DayFigures &figures, const ShopDetails &shop,
                               const QDateTime &now)
{
    return LinePaper::document(layoutKey, shop, title(figures), lines(figures, now),
                               QStringLiteral("Counted and checked by: ____________"),
                               QStringLiteral("%1, %2").arg(title(figures), figures.day.counter));
}
