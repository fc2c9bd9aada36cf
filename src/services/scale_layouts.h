#pragma once

#include "core/utils/scale_barcode.h"

#include <QString>

#include <optional>
#include <vector>

class Preferences;

// The layouts of the codes this shop's weighing scale prints, kept in the counter's
// preferences and written as the owner types them: "21 weight, 23 price", an entry's item
// code and value digits after it when they are not 5 and 5 ("25 weight 4/6").
namespace ScaleLayouts {

// The kept layouts; the usual two without preferences or with none kept.
std::vector<ScaleBarcode::Layout> read(const Preferences *preferences);
// The layouts as the owner reads and types them.
QString text(const std::vector<ScaleBarcode::Layout> &layouts);
// Typed layouts, or nothing with the reason in why. Blank text is the usual two.
std::optional<std::vector<ScaleBarcode::Layout>> parse(const QString &typed, QString *why);
// Keeps them.
void keep(Preferences *preferences, const std::vector<ScaleBarcode::Layout> &layouts);

} // namespace ScaleLayouts
