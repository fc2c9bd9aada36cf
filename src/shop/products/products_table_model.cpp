#include "shop/products/products_table_model.h"

#include "core/utils/number_format.h"
#include "shop/products/units.h"

#include <QFont>
#include <QFontDatabase>

QFont ProductsTableModel::codeFont()
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(9);
    return fixed;
}

ProductsTableModel::ProductsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ProductsTableModel::setProducts(const SharedList<Product> &products)
{
    beginResetModel();
    _products = products;
    _lowerNames.clear();
    _lowerNames.reserve(products.size());
    _lowerBarcodes.clear();
    _lowerBarcodes.reserve(products.size());
    _lowStock = 0;
    for (const Product &p : products) {
        _lowerNames.append(p.name.toLower());
        _lowerBarcodes.append(p.barcode.toLower());
        if (p.isLowStock())
            ++_lowStock;
    }
    refilter();
    endResetModel();
}

void ProductsTableModel::setSearchQuery(const QString &query)
{
    const QString lower = query.toLower();
    if (lower == _query)
        return;
    beginResetModel();
    _query = lower;
    refilter();
    endResetModel();
}

void ProductsTableModel::refilter()
{
    _visible.clear();
    _visible.reserve(size_t(_products.size()));
    for (int i = 0; i < int(_lowerNames.size()); ++i) {
        // By name, or by barcode (a scan into the search finds its product).
        if (_query.isEmpty() || _lowerNames[i].contains(_query)
            || (!_lowerBarcodes[i].isEmpty() && _lowerBarcodes[i].contains(_query)))
            _visible.push_back(i);
    }
}

const Product &ProductsTableModel::productAt(int row) const
{
    return _products[_visible[size_t(row)]];
}

int ProductsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_visible.size());
}

int ProductsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductsTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Product &p = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case Name:
            return p.name;
        case HsnCode: {
            // The barcode, when there is one, under the HSN code.
            const QString hsn = p.hsnCode.isEmpty() ? QStringLiteral("—") : p.hsnCode;
            return p.barcode.isEmpty() ? hsn : QString(hsn + QLatin1Char('\n') + p.barcode);
        }
        case Price:
            return NumberFormat::rupees(p.sellingPrice);
        case Tax:
            return QString(NumberFormat::plain(p.gstPercentage) + QLatin1Char('%'));
        case Discount:
            return p.discountPercentage > 0
                ? QString(NumberFormat::plain(p.discountPercentage) + QStringLiteral("% OFF"))
                : QStringLiteral("—");
        case InStock:
            return p.stockQuantity <= 0 ? tr("Out of stock (%1)").arg(Units::figure(p.stockQuantity, p.unit))
                                        : Units::stockText(p.stockQuantity, p.unit);
        case Actions:
        case ColumnCount:
            return {};
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == HsnCode && !p.barcode.isEmpty())
            return QString(tr("Barcode %1").arg(p.barcode));
        return index.column() == Name ? QVariant(p.name) : QVariant();
    case Qt::FontRole:
        if (index.column() == HsnCode && (!p.hsnCode.isEmpty() || !p.barcode.isEmpty()))
            return codeFont();
        return {};
    case ProductIdRole:
        return p.id ? QVariant(*p.id) : QVariant();
    case LowStockRole:
        return p.isLowStock();
    case HasDiscountRole:
        return p.discountPercentage > 0;
    default:
        return {};
    }
}

QVariant ProductsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"PRODUCT NAME", "HSN / BARCODE", "PRICE",  "TAX (GST)",
                                         "DISCOUNT",     "IN STOCK",      "ACTIONS"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
