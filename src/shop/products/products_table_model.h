#pragma once

#include "core/utils/shared_list.h"
#include "shop/products/product_model.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>

#include <vector>

// The catalogue as table rows, filtered by a search on the name. Filtering keeps the
// lower-cased names, so a keystroke over tens of thousands of products stays cheap.
class ProductsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsTableModel)

public:
    enum Column { Name, HsnCode, Price, Tax, Discount, InStock, Actions, ColumnCount };
    enum Role { ProductIdRole = Qt::UserRole + 1, LowStockRole, HasDiscountRole };

    // The face of HSN codes and barcodes.
    static QFont codeFont();

    explicit ProductsTableModel(QObject *parent = nullptr);

    void setProducts(const SharedList<Product> &products);
    void setSearchQuery(const QString &query);

    const Product &productAt(int row) const;
    const SharedList<Product> &products() const { return _products; }
    int totalCount() const { return int(_products.size()); }
    int lowStockCount() const { return _lowStock; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    SharedList<Product> _products;
    QList<QString> _lowerNames;
    QList<QString> _lowerBarcodes;
    QString _query;
    std::vector<int> _visible;
    int _lowStock = 0;
};
