#pragma once

#include "core/database/row.h"
#include "shop/products/product_model.h"

#include <QString>

#include <optional>

// One priced line of a cart or an invoice. Amounts are rupees, never rounded.
struct InvoiceItem
{
    qint64 productId = 0;
    QString productName; // as sold
    double quantity = 0; // in the unit, to the thousandth
    double price = 0; // selling price per unit
    double discount = 0; // per unit, in rupees
    double gstPercentage = 0; // rate as sold
    double gstAmount = 0; // on the whole line
    double total = 0; // whole line after discount, GST included
    QString hsnCode; // as sold; empty: none
    QString unit = QStringLiteral("pcs"); // as sold
    std::optional<double> mrp; // as sold; none when the product had none
    // The line's amount, tax included, in paise, where a weighing scale printed it on the
    // bag: the line then comes to exactly that. None: the line is its quantity at its price.
    std::optional<qint64> amount;
    // Sold to a place of supply in another state: the line's tax is IGST at the whole rate,
    // not CGST and SGST at half of it each.
    bool interState = false;

    // A line of the product at that quantity, in double precision and without rounding.
    static InvoiceItem priced(const Product &product, double quantity);
    // A line of the product at the amount printed on it, in paise, tax included: its quantity
    // is the amount over the product's price to the customer, to the thousandth.
    static InvoiceItem printed(const Product &product, double quantity, qint64 amount);

    // The invoice_items row written at checkout, with the line's product as sold (name, HSN
    // code, rate), so the invoice reads the same whatever the catalogue becomes.
    Row toMap(qint64 invoiceId) const;
    // A stored line. The product as sold may be NULL or missing (an empty name and HSN code, a
    // rate of 0). The amounts are read strictly: a missing one, or one of another kind, throws
    // RowError; a missing discount is none.
    static InvoiceItem fromMap(const Row &row);

    bool operator==(const InvoiceItem &other) const = default;
};
