#include "ui/products/products_table_delegate.h"

#include "shop/products/products_table_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QColor kHoverTint{0xE3, 0xF2, 0xFD};
const QColor kDivider{0xEE, 0xEE, 0xEE};
constexpr int kButton = 32;
constexpr int kPadding = 16;

constexpr int kPillMargin = 20; // the text's room inside its chip, both sides together

QFont pillFont()
{
    return AppTheme::font(9, QFont::DemiBold);
}

void drawPill(QPainter *p, const QRect &cell, const QString &text, const QColor &fg, const QColor &bg,
              const QColor &border)
{
    QFont font = pillFont();
    const QFontMetrics metrics(font);
    const int width = qMin(metrics.horizontalAdvance(text) + kPillMargin, cell.width() - 2 * kPadding);
    const QRect pill(cell.left() + kPadding, cell.center().y() - 12, width, 24);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    p->setBrush(bg);
    p->drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->setFont(font);
    p->setPen(fg);
    p->drawText(pill, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, pill.width() - 12));
}

} // namespace

ProductsTableDelegate::ProductsTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect ProductsTableDelegate::editButtonRect(const QRect &cell)
{
    return QRect(cell.left() + 8, cell.center().y() - kButton / 2, kButton, kButton);
}

QRect ProductsTableDelegate::deleteButtonRect(const QRect &cell)
{
    return editButtonRect(cell).translated(kButton + 8, 0);
}

int ProductsTableDelegate::pillCellWidth(const QString &text)
{
    return QFontMetrics(pillFont()).horizontalAdvance(text) + kPillMargin + 2 * kPadding;
}

void ProductsTableDelegate::setHoveredRow(int row)
{
    if (row == _hoveredRow)
        return;
    _hoveredRow = row;
    emit hoveredRowChanged(row);
}

void ProductsTableDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(cell,
                selected                         ? QColor(0xE3, 0xF2, 0xFD)
                    : index.row() == _hoveredRow ? kHoverTint
                                                 : QColor(Qt::white));
    p->setPen(kDivider);
    p->drawLine(cell.bottomLeft(), cell.bottomRight());

    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect textRect = cell.adjusted(kPadding, 0, -8, 0);
    switch (index.column()) {
    case ProductsTableModel::Discount:
        if (index.data(ProductsTableModel::HasDiscountRole).toBool()) {
            drawPill(p, cell, text, AppTheme::success, QColor(0xE8, 0xF5, 0xE9), QColor());
            break;
        }
        p->setPen(AppTheme::grey);
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
        break;
    case ProductsTableModel::InStock:
        if (index.data(ProductsTableModel::LowStockRole).toBool())
            drawPill(p, cell, text, AppTheme::danger, QColor(0xFF, 0xEB, 0xEE), QColor(0xEF, 0x9A, 0x9A));
        else
            drawPill(p, cell, text, QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), QColor());
        break;
    case ProductsTableModel::Actions: {
        p->setRenderHint(QPainter::Antialiasing);
        const QRect edit = editButtonRect(cell);
        const QRect remove = deleteButtonRect(cell);
        p->drawPixmap(edit.adjusted(6, 6, -6, -6), AppIcons::pixmap(AppIcon::Edit, QColor(0x19, 0x76, 0xD2), 20));
        p->drawPixmap(remove.adjusted(6, 6, -6, -6), AppIcons::pixmap(AppIcon::Delete, AppTheme::danger, 20));
        break;
    }
    default: {
        const QVariant font = index.data(Qt::FontRole);
        QFont f = font.isValid() ? font.value<QFont>()
                                 : AppTheme::font(10, index.column() == 0 ? QFont::DemiBold : QFont::Normal);
        p->setFont(f);
        const bool empty = text == QStringLiteral("—");
        p->setPen(empty ? AppTheme::grey : AppTheme::onSurface);
        // Each line on its own (an HSN code over a barcode).
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = QFontMetrics(f).elidedText(line, Qt::ElideRight, textRect.width());
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, lines.join(QLatin1Char('\n')));
        break;
    }
    }
    p->restore();
}

QSize ProductsTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), 65));
    return size;
}

bool ProductsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() == QEvent::MouseMove)
        setHoveredRow(index.row());
    if (event->type() == QEvent::MouseButtonRelease && index.column() == ProductsTableModel::Actions) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (editButtonRect(option.rect).contains(mouse->position().toPoint())) {
                emit editRequested(index.row());
                return true;
            }
            if (deleteButtonRect(option.rect).contains(mouse->position().toPoint())) {
                emit deleteRequested(index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ProductsTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.column() == ProductsTableModel::Actions) {
        if (editButtonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tr("Edit Product"), view);
            return true;
        }
        if (deleteButtonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tr("Delete Product"), view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
