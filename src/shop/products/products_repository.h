#pragma once

#include "core/errors/app_error.h"
#include "core/utils/shared_list.h"
#include "shop/products/product_model.h"

class Clock;
class DatabaseHelper;
class DatabaseError;

// A product that saved invoice lines refer to, so it cannot be deleted.
class ProductInUseError : public AppError
{
public:
    ProductInUseError()
        : AppError(QStringLiteral("This product is on saved invoices, so it cannot be deleted."))
    {
    }
};

// A barcode is given to a product while another product has it.
class BarcodeTakenError : public AppError
{
public:
    BarcodeTakenError(const QString &barcode, const QString &holder)
        : AppError(QStringLiteral("The barcode %1 already belongs to \"%2\".").arg(barcode, holder))
    {
    }
};

// The products table. Synchronous: runs only on the database thread.
class ProductsRepository
{
public:
    ProductsRepository(DatabaseHelper &database, const Clock &clock);

    // Every product, newest (highest id) first.
    SharedList<Product> getAllProducts();
    // Returns the new row id. Throws BarcodeTakenError when another product has its barcode.
    qint64 addProduct(const Product &product);
    // Rewrites every column of the product's row, created_at included; returns rows changed.
    // Throws BarcodeTakenError when another product has its barcode.
    qint64 updateProduct(const Product &product);
    // The owner's edit of the product as the form showed it: only the columns changed are
    // written (created_at never), and a stock typed anew is applied as the difference from
    // what was shown, so another counter's sales meanwhile stay sold. Rows changed: 0 when the
    // product is gone. Throws as updateProduct does.
    qint64 editProduct(const Product &shown, const Product &edited);
    // Returns rows deleted; throws ProductInUseError while an invoice line refers to it.
    qint64 deleteProduct(qint64 id);

private:
    // Throws BarcodeTakenError when the failure is another product holding the barcode.
    // Throws AppError naming what is impossible in the product's figures.
    void refuseImpossible(const Product &product, bool adding);
    void refuseTakenBarcode(const DatabaseError &error, const Product &product);
    // The product's lines sold without an HSN code take the code now given; inside the edit's
    // transaction.
    void fillBlankLineCodes(qint64 productId, const QString &hsnCode);

    DatabaseHelper &_database;
    const Clock &_clock;
};
