#pragma once

#include <QStyledItemDelegate>

// Paints the catalogue rows (pills, monospace codes, the hover tint, the edit and delete
// buttons) and turns clicks on the buttons into requests, with no widget per row.
class ProductsTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsTableDelegate)

public:
    explicit ProductsTableDelegate(QObject *parent = nullptr);

    // The buttons inside an actions cell.
    static QRect editButtonRect(const QRect &cell);
    static QRect deleteButtonRect(const QRect &cell);
    // How wide a cell must be for its chip ("Out of stock (-3)", "10% OFF") to show whole.
    static int pillCellWidth(const QString &text);

    void setHoveredRow(int row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void editRequested(int row);
    void deleteRequested(int row);
    void hoveredRowChanged(int row);

private:
    int _hoveredRow = -1;
};
