#include "core/utils/print_helper.h"

#include "core/errors/app_error.h"

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_column_block.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_row_block.h"
#include "core/pdf/pdf_rule_block.h"
#include "core/pdf/pdf_space_block.h"
#include "core/pdf/pdf_table_block.h"
#include "core/pdf/pdf_text_block.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_time_text.h"
#include "core/utils/number_format.h"
#include "core/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

const PageFormat kThermal{QStringLiteral("Thermal"), 226.7717, 0, 10};
const PageFormat kA4{QStringLiteral("A4"), 595.2756, 841.8898, 30};
const PageFormat kA5{QStringLiteral("A5"), 595.2756, 419.5276, 30};

struct Layout
{
    bool thermal;
    PageFormat format;
    PdfFont normal;
    PdfFont bold;
    PdfFont italic;

    double body() const { return thermal ? 9 : 12; }
    double lines() const { return thermal ? 10 : 12; }
    double rule() const { return 0.5; }
};

PdfBlockPtr text(const QString &s, const PdfFont &font, double size, PdfAlign align = PdfAlign::Left)
{
    return PdfTextBlock::make(s, PdfTextStyle{font, size}, align, 3);
}

QString money(const Row &row, const char *column)
{
    return NumberFormat::fixed2(row.real(QString::fromLatin1(column)));
}

QString quantity(const Row &item)
{
    const SqlValue *value = item.find(QStringLiteral("quantity"));
    if (!value)
        return {};
    if (const auto *i = std::get_if<qint64>(value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(value))
        return NumberFormat::shortest(*d);
    if (const auto *s = std::get_if<QString>(value))
        return *s;
    return {};
}

std::vector<PdfBlockPtr> shopHeader(const ShopDetails &shop, const Layout &l)
{
    std::vector<PdfBlockPtr> blocks{
        text(shop.name.toUpper(), l.bold, l.thermal ? 16 : 24, PdfAlign::Center),
        PdfSpaceBlock::make(4),
        text(shop.address, l.normal, l.body(), PdfAlign::Center),
    };
    if (!shop.gstin.isEmpty())
        blocks.push_back(text(QStringLiteral("GSTIN: ") + shop.gstin, l.normal, l.body(), PdfAlign::Center));
    if (!shop.phone.isEmpty())
        blocks.push_back(text(QStringLiteral("Phone: ") + shop.phone, l.normal, l.body(), PdfAlign::Center));
    return blocks;
}

PdfBlockPtr invoiceLines(const Row &invoice, const QString &date, const Layout &l)
{
    const QString name = invoice.textOr(QStringLiteral("customer_name"));
    const QString customer = name.isEmpty() ? QStringLiteral("Walk-in Customer") : name;
    const SqlValue *phone = invoice.find(QStringLiteral("customer_phone"));
    const bool hasPhone =
        phone && std::holds_alternative<QString>(*phone) && std::get<QString>(*phone) != QStringLiteral("N/A");
    const QString number = invoice.textOr(QStringLiteral("invoice_number"));
    const QString mode = invoice.textOr(QStringLiteral("payment_mode"));
    const double size = l.lines();

    std::vector<PdfBlockPtr> customerLines{text(QStringLiteral("Bill To:"), l.bold, size),
                                           text(customer, l.normal, size)};
    if (hasPhone)
        customerLines.push_back(text(QStringLiteral("Ph: ") + std::get<QString>(*phone), l.normal, size));

    if (l.thermal) {
        std::vector<PdfBlockPtr> blocks{
            text(QStringLiteral("Invoice: #") + number, l.bold, size),
            text(QStringLiteral("Date: ") + date, l.normal, size),
            text(QStringLiteral("Mode: ") + mode, l.normal, size),
            PdfSpaceBlock::make(8),
        };
        blocks.insert(blocks.end(), customerLines.begin(), customerLines.end());
        return PdfColumnBlock::make(blocks);
    }
    const PdfBlockPtr right = PdfColumnBlock::make({
        text(QStringLiteral("Invoice: #") + number, l.bold, size, PdfAlign::Right),
        text(QStringLiteral("Date: ") + date, l.normal, size, PdfAlign::Right),
        text(QStringLiteral("Mode: ") + mode, l.normal, size, PdfAlign::Right),
    });
    return PdfRowBlock::make({{PdfColumnBlock::make(customerLines), 0, 1}, {right, 0, 1}});
}

std::shared_ptr<PdfTableBlock> itemsTable(const std::vector<Row> &items, const Layout &l)
{
    const PdfTextStyle head{l.bold, l.body()};
    const PdfTextStyle cell{l.normal, l.body()};
    PdfTableBlock::Style style;
    style.grid = false;
    style.rule = l.rule();
    style.dashed = l.thermal;
    if (l.thermal)
        style.shares = {3, 1, 1.5};
    else
        style.headerBackground = QColor(238, 238, 238);

    const QStringList titles = l.thermal
        ? QStringList{QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Total")}
        : QStringList{QStringLiteral("Item Description"),
                      QStringLiteral("Qty"),
                      QStringLiteral("Price"),
                      QStringLiteral("Disc"),
                      QStringLiteral("GST"),
                      QStringLiteral("Total")};
    PdfTableRow header;
    for (int i = 0; i < titles.size(); ++i)
        header.push_back({titles[i], head, i == 0 ? PdfAlign::Left : PdfAlign::Center});

    std::vector<PdfTableRow> rows;
    for (const Row &item : items) {
        const QString name = item.textOr(QStringLiteral("product_name"));
        QStringList cells{name.isEmpty() ? QStringLiteral("Unknown Item") : name, quantity(item)};
        if (!l.thermal) {
            const double discount = item.realOr(QStringLiteral("discount"), 0);
            cells << money(item, "price")
                  << (discount > 0 ? QString(QStringLiteral("-") + NumberFormat::fixed2(discount))
                                   : QStringLiteral("-"))
                  << money(item, "gst_amount");
        }
        cells << money(item, "total");
        PdfTableRow row;
        for (int i = 0; i < cells.size(); ++i)
            row.push_back({cells[i], cell, i == 0 ? PdfAlign::Left : PdfAlign::Right});
        rows.push_back(std::move(row));
    }
    return std::make_shared<PdfTableBlock>(style, header, std::move(rows));
}

PdfBlockPtr totalsBlock(const Row &invoice, const Layout &l)
{
    const double size = l.lines();
    const auto rs = [&](const char *column) -> QString { return QStringLiteral("Rs. ") + money(invoice, column); };
    const PdfBlockPtr grand = PdfRowBlock::make({
        {text(QStringLiteral("GRAND TOTAL:"), l.bold, size), 0, 1.5},
        {text(rs("total"), l.bold, size, PdfAlign::Right), 0, 2},
    });
    const PdfBlockPtr block = PdfColumnBlock::make({
        PrintHelper::_buildPdfTotalRow(QStringLiteral("Subtotal:"), rs("subtotal"), l.thermal, l.normal),
        PrintHelper::_buildPdfTotalRow(QStringLiteral("CGST:"), rs("cgst"), l.thermal, l.normal),
        PrintHelper::_buildPdfTotalRow(QStringLiteral("SGST:"), rs("sgst"), l.thermal, l.normal),
        PdfSpaceBlock::make(4),
        PdfSpaceBlock::make(4),
        grand,
    });
    return PdfRowBlock::make({{nullptr, 0, 1}, {block, l.thermal ? 130.0 : 200.0, 0}});
}

double heightOf(const std::vector<PdfBlockPtr> &blocks, double width)
{
    double total = 0;
    for (const auto &block : blocks)
        total += block->height(width);
    return total;
}

// Lays the blocks out on pages of the format, continuing a table on the next page with its
// header repeated. A page of height 0 grows to fit everything on one page.
void layOut(PdfDocument &document, const PageFormat &format, const std::vector<PdfBlockPtr> &blocks)
{
    const double width = format.width - 2 * format.margin;
    if (format.height <= 0) {
        const double height = heightOf(blocks, width) + 2 * format.margin;
        PdfCanvas canvas(document.addPage(format.width, height), height);
        double y = format.margin;
        for (const auto &block : blocks) {
            block->draw(canvas, format.margin, y, width);
            y += block->height(width);
        }
        return;
    }

    const double bottom = format.height - format.margin;
    std::optional<PdfCanvas> canvas;
    double y = 0;
    const auto newPage = [&] {
        canvas.emplace(document.addPage(format.width, format.height), format.height);
        y = format.margin;
    };
    newPage();
    for (const auto &block : blocks) {
        const auto *table = dynamic_cast<const PdfTableBlock *>(block.get());
        if (!table || y + block->height(width) <= bottom + 1e-6) {
            if (y + block->height(width) > bottom + 1e-6 && y > format.margin)
                newPage();
            block->draw(*canvas, format.margin, y, width);
            y += block->height(width);
            continue;
        }
        int first = 0;
        while (first < table->rowCount()) {
            double used = table->headerHeight(width);
            int count = 0;
            while (first + count < table->rowCount()
                   && y + used + table->rowHeight(first + count, width) <= bottom + 1e-6)
                used += table->rowHeight(first + count++, width);
            if (count == 0 && y > format.margin) {
                newPage();
                continue;
            }
            count = std::max(count, 1);
            const auto slice = table->slice(first, count);
            slice->draw(*canvas, format.margin, y, width);
            y += slice->height(width);
            first += count;
            if (first < table->rowCount())
                newPage();
        }
    }
}

// A chooser row: the whole row is one button.
class PrintOption final : public QAbstractButton
{
public:
    explicit PrintOption(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(400, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (underMouse()) {
            QPainter p(this);
            p.fillRect(rect(), QColor(0, 0, 0, 0x0A));
        }
    }
};

} // namespace

PageFormat PrintHelper::pageFormat(const QString &layoutKey)
{
    if (layoutKey == QStringLiteral("Thermal"))
        return kThermal;
    if (layoutKey == QStringLiteral("A5"))
        return kA5;
    return kA4;
}

PdfBlockPtr PrintHelper::_buildPdfTotalRow(const QString &label, const QString &value, bool isThermal,
                                           const PdfFont &font)
{
    const double size = isThermal ? 10 : 12;
    return PdfRowBlock::make({
        {text(label, font, size), 0, 1.5},
        {text(value, font, size, PdfAlign::Right), 0, 2},
    });
}

QByteArray PrintHelper::buildDocument(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                      const ShopDetails &shop, const QDateTime &now)
{
    PdfDocument document;
    const PageFormat format = pageFormat(layoutKey);
    const Layout l{format.name == QStringLiteral("Thermal"), format,
                   document.standardFont(PdfDocument::Standard::Helvetica),
                   document.standardFont(PdfDocument::Standard::HelveticaBold),
                   document.standardFont(PdfDocument::Standard::HelveticaOblique)};

    QDateTime created = DateTimeText::parse(invoice.textOr(QStringLiteral("created_at")));
    if (!created.isValid())
        created = now;
    const QString date =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(created, QStringLiteral("dd MMM yyyy, hh:mm AP"));

    std::vector<PdfBlockPtr> blocks = shopHeader(shop, l);
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(PdfRuleBlock::make(l.rule(), 16, l.thermal));
    blocks.push_back(PdfSpaceBlock::make(5));
    blocks.push_back(invoiceLines(invoice, date, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    blocks.push_back(itemsTable(items, l));
    blocks.push_back(PdfSpaceBlock::make(10));
    // Totals and the closing line stay together after the last row.
    blocks.push_back(PdfColumnBlock::make({
        totalsBlock(invoice, l),
        PdfSpaceBlock::make(20),
        text(QStringLiteral("Thank you for your business!"), l.italic, l.thermal ? 9 : 12, PdfAlign::Center),
    }));
    layOut(document, format, blocks);
    return document.save();
}

QFuture<void> PrintHelper::_executePrint(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                         const ShopDetails &shop, PrintFacility &facility, const Clock &clock,
                                         QWidget *parent)
{
    const QDateTime now = clock.now();
    // Laid out the first time the dialog asks; later asks get the same document again.
    auto cached = std::make_shared<std::optional<QByteArray>>();
    const PrintFacility::BuildDocument build = [=](const PageFormat &) {
        if (!*cached)
            *cached = buildDocument(layoutKey, invoice, items, shop, now);
        return **cached;
    };
    const QString jobName = QStringLiteral("Invoice_") + invoice.textOr(QStringLiteral("invoice_number"));
    return facility.layoutPdf(parent, jobName, pageFormat(layoutKey), build)
        .then([](bool) {})
        .onFailed([jobName] {
            qWarning().noquote() << QStringLiteral("Print Error: ") + jobName + QStringLiteral(": ")
                    + describeCurrentException();
        });
}

QWidget *PrintHelper::_buildPrintOption(AppIcon icon, const QColor &color, std::function<void()> onTap,
                                        const QString &description, const QString &title)
{
    auto *option = new PrintOption;
    option->setText(title);
    option->setObjectName(title);
    auto *layout = new QHBoxLayout(option);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(16);

    layout->addWidget(AppIcons::tile(icon, color, 48, 26, 12, option));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, option);
    titleLabel->setFont(AppTheme::font(12, QFont::Bold));
    titleLabel->setStyleSheet(QStringLiteral("color: #1A1C1E;"));
    auto *descriptionLabel = new QLabel(description, option);
    descriptionLabel->setFont(AppTheme::font(9.75));
    descriptionLabel->setStyleSheet(QStringLiteral("color: #757575;"));
    descriptionLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    layout->addLayout(texts, 1);

    auto *chevron = new QLabel(option);
    chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, AppTheme::grey, 22));
    layout->addWidget(chevron);
    for (QLabel *label : option->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    QObject::connect(option, &QAbstractButton::clicked, option, std::move(onTap));
    return option;
}

void PrintHelper::showPrintOptions(QWidget *from, const Row &invoice, const std::vector<Row> &items,
                                   const ShopDetails &shop, const Platform &platform)
{
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return;
    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("printOptions"));
    sheet->setStyleSheet(QStringLiteral("QFrame#printOptions { background: white; border-top-left-radius: 24px; "
                                        "border-top-right-radius: 24px; }"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Select Print Format"), sheet);
    title->setFont(AppTheme::font(15, QFont::Bold));
    auto *subtitle = new QLabel(QStringLiteral("Choose the layout based on your printer type."), sheet);
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(12);

    struct Choice
    {
        const char *title;
        const char *description;
        AppIcon icon;
        QColor color;
        const char *key;
    };
    const Choice choices[] = {
        {"Thermal Receipt (80mm)", "Best for POS thermal printers and quick billing.", AppIcon::Receipt,
         QColor(0x19, 0x76, 0xD2), "Thermal"},
        {"Professional Invoice (A4)", "Best for laser/inkjet printers on standard bond paper.", AppIcon::Pdf,
         QColor(0xD3, 0x2F, 0x2F), "A4"},
        {"Multi-part Invoice (A5)", "Best for dot-matrix printers and carbonless (NCR) paper.", AppIcon::Copies,
         QColor(0x38, 0x8E, 0x3C), "A5"},
    };
    PrintFacility *facility = platform.printFacility;
    const Clock *clock = platform.clock;
    QPointer<QWidget> parent = from->window();
    for (size_t i = 0; i < std::size(choices); ++i) {
        if (i > 0) {
            auto *line = new QFrame(sheet);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
            layout->addWidget(line);
        }
        const QString key = QString::fromLatin1(choices[i].key);
        const auto onTap = [host, sheet, key, invoice, items, shop, facility, clock, parent] {
            host->dismiss(sheet);
            _executePrint(key, invoice, items, shop, *facility, *clock, parent);
        };
        layout->addWidget(_buildPrintOption(choices[i].icon, choices[i].color, onTap,
                                            QString::fromLatin1(choices[i].description),
                                            QString::fromLatin1(choices[i].title)));
    }
    host->showBottomSheet(sheet);
}
