/*
 * Turns scale barcode layouts into one line of text and back, and keeps that line in the
 * preferences. keep stores what text writes and read passes it through parse, so the two must
 * agree on the format. parse takes the whole line or refuses it, with a reason for a caller that
 * wants one.
 */
#include "services/scale_layouts.h"

#include "core/platform/preferences.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kKey = QStringLiteral("billing/scaleBarcodes");
} // namespace

QString ScaleLayouts::text(const std::vector<ScaleBarcode::Layout> &layouts)
{
    QStringList entries;
    for (const ScaleBarcode::Layout &layout : layouts) {
        QString entry = layout.prefix + (layout.price ? QStringLiteral(" price") : QStringLiteral(" weight"));
        // The digits are written only when they differ from 5 and 5, the values parse leaves in
        // place when none are typed: "21 weight", but "25 weight 4/6".
        if (layout.itemDigits != 5 || layout.valueDigits != 5)
            entry += QStringLiteral(" %1/%2").arg(layout.itemDigits).arg(layout.valueDigits);
        entries << entry;
    }
    // No layouts give an empty text, which parse reads as the usual ones.
    return entries.join(QStringLiteral(", "));
}

std::optional<std::vector<ScaleBarcode::Layout>> ScaleLayouts::parse(const QString &typed, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<std::vector<ScaleBarcode::Layout>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (typed.trimmed().isEmpty())
        return ScaleBarcode::defaults();
    // The two digit counts come together or not at all, and the words match in any case.
    static const QRegularExpression kEntry(
        QStringLiteral("^\\s*(\\d+)\\s+(weight|price)(?:\\s+(\\d+)\\s*/\\s*(\\d+))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<ScaleBarcode::Layout> layouts;
    // Empty parts are kept by split, so a trailing comma, as in "21 weight,", is refused.
    for (const QString &entry : typed.split(QLatin1Char(','))) {
        const auto match = kEntry.match(entry);
        if (!match.hasMatch())
            return refuse(QObject::tr("\"%1\" is not a scale layout: write each as a prefix and weight or price, "
                                      "such as \"21 weight, 23 price\", with the item and value digits after it "
                                      "when they are not 5 and 5 (\"25 weight 4/6\").")
                              .arg(entry.trimmed()));
        ScaleBarcode::Layout layout;
        layout.prefix = match.captured(1);
        layout.price = match.captured(2).compare(QLatin1String("price"), Qt::CaseInsensitive) == 0;
        if (match.hasCaptured(3)) {
            layout.itemDigits = match.captured(3).toInt();
            layout.valueDigits = match.captured(4).toInt();
        }
        if (const QString problem = ScaleBarcode::problem(layout); !problem.isEmpty())
            return refuse(QStringLiteral("%1: %2").arg(entry.trimmed(), problem));
        // Two entries with one prefix would leave it open how a code is to be read. Prefixes are
        // compared as text, so "2" and "21" count as different.
        for (const ScaleBarcode::Layout &other : layouts) {
            if (other.prefix == layout.prefix)
                return refuse(QObject::tr("The prefix %1 is given twice.").arg(layout.prefix));
        }
        layouts.push_back(layout);
    }
    return layouts;
}

std::vector<ScaleBarcode::Layout> ScaleLayouts::read(const Preferences *preferences)
{
    if (!preferences)
        return ScaleBarcode::defaults();
    // Kept by this program, but read as typed text: a value edited by hand that does not read
    // gives the usual layouts.
    const auto kept = parse(preferences->value(kKey).toString(), nullptr);
    return kept ? *kept : ScaleBarcode::defaults();
}

void ScaleLayouts::keep(Preferences *preferences, const std::vector<ScaleBarcode::Layout> &layouts)
{
    if (preferences)
        preferences->setValue(kKey, text(layouts));
}
