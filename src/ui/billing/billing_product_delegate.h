#pragma once

#include <QStyledItemDelegate>

class QPainter;

// Paints the billing page's products, as grid cards or as list rows, straight from the
// catalogue model: no widget per product, so 50,000 products scroll smoothly.
class BillingProductDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingProductDelegate)

public:
    static constexpr int kGap = 16; // between grid cells
    static constexpr int kListGap = 12; // between list rows
    static constexpr int kListRowHeight = 76;
    static constexpr int kMinCellWidth = 140; // the grid has fewer columns rather than narrower cards

    // Where a grid card's parts go inside its box: the initial badge and the stock pill side by
    // side at the top, the name (one or two lines) above the price at the bottom.
    struct CardLayout
    {
        QRectF badge, pill, name, price;
        QString pillText;
        int nameLines = 2;
    };
    static CardLayout cardLayout(const QRectF &box, double stock, const QString &unit = QStringLiteral("pcs"));

    explicit BillingProductDelegate(QObject *parent = nullptr);

    void setGrid(bool grid) { _grid = grid; }
    void setCellSize(const QSize &size) { _cell = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The 48 x 48 initial badge of a name, in the hue the name always gets.
    static void paintInitial(QPainter &painter, const QRectF &square, const QString &name);
    static QColor hueOf(const QString &name);
    // The letter's colour: the hue, darkened until it reads on its pale fill (contrast 4.5:1 and a margin).
    static QColor inkOf(const QColor &hue);
    // WCAG contrast ratio between two opaque colours.
    static qreal contrast(const QColor &a, const QColor &b);
    // A catalogue amount: "₹" and the shortest form, as ₹120.0 or ₹99.5.
    static QString catalogueAmount(double value);

private:
    bool _grid = true;
    QSize _cell{150, 200};
};
