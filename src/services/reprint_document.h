#pragma once

#include "core/database/row.h"
#include "core/pdf/page_format.h"
#include "core/pdf/pdf_block.h"
#include "core/utils/shop_details.h"

#include <QByteArray>
#include <QDateTime>

#include <vector>

// The three reprint layouts of a stored invoice: 80 mm thermal, A4 and A5 landscape.
namespace ReprintDocument {

// "Thermal" and "A5" choose those layouts; any other key is A4.
PageFormat pageFormat(const QString &layoutKey);

// One totals line: the label left, the value right, at 10 points on thermal and 12 otherwise.
PdfBlockPtr totalRow(const QString &label, const QString &value, bool isThermal, const PdfFont &font);

// The document's bytes. Throws when a required amount is missing or not a number.
QByteArray build(const QString &layoutKey, const Row &invoice, const std::vector<Row> &items, const ShopDetails &shop,
                 const QDateTime &now);

} // namespace ReprintDocument
