#pragma once

#include "core/database/row.h"
#include "core/pdf/pdf_block.h"
#include "core/platform/print_facility.h"
#include "core/theme/app_icons.h"
#include "core/utils/shop_details.h"

#include <QDateTime>
#include <QFuture>

#include <functional>
#include <vector>

class Clock;
class QWidget;
struct Platform;

// Reprints a stored invoice as an 80 mm thermal receipt, an A4 invoice or an A5 landscape invoice.
class PrintHelper
{
public:
    // The layout chooser, a bottom sheet over the page that holds `from`. Returns at once.
    static void showPrintOptions(QWidget *from, const Row &invoice, const std::vector<Row> &items,
                                 const ShopDetails &shop, const Platform &platform);

    static QWidget *_buildPrintOption(AppIcon icon, const QColor &color, std::function<void()> onTap,
                                      const QString &description, const QString &title);

    // Builds the layout and hands it to the print dialog. A document that cannot be laid out
    // (a stored amount missing) prints nothing; the failure is only logged.
    static QFuture<void> _executePrint(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                       const ShopDetails &shop, PrintFacility &facility, const Clock &clock,
                                       QWidget *parent = nullptr);

    // One totals line: the label left, the value right, at 10 points on thermal and 12 otherwise.
    static PdfBlockPtr _buildPdfTotalRow(const QString &label, const QString &value, bool isThermal,
                                         const PdfFont &font);

    // "Thermal" and "A5" choose those layouts; any other key is A4.
    static PageFormat pageFormat(const QString &layoutKey);

    // The document's bytes. Throws when a required amount is missing or not a number.
    static QByteArray buildDocument(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items,
                                    const ShopDetails &shop, const QDateTime &now);
};
