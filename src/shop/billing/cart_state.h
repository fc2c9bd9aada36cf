#pragma once

#include "shop/billing/invoice_item.h"

#include <QList>
#include <QString>

#include <optional>

// The sale being built at the counter. Immutable: every change builds a new state.
struct CartState
{
    QList<InvoiceItem> items;
    QString customerName;
    QString customerPhone;
    QString paymentMode = QStringLiteral("Cash");

    CartState copyWith(std::optional<QList<InvoiceItem>> newItems = std::nullopt,
                       std::optional<QString> newCustomerName = std::nullopt,
                       std::optional<QString> newCustomerPhone = std::nullopt,
                       std::optional<QString> newPaymentMode = std::nullopt) const
    {
        return CartState{newItems ? *newItems : items, newCustomerName ? *newCustomerName : customerName,
                         newCustomerPhone ? *newCustomerPhone : customerPhone,
                         newPaymentMode ? *newPaymentMode : paymentMode};
    }

    // Price x quantity over the lines, before discount and GST.
    double subtotal() const
    {
        double sum = 0.0;
        for (const InvoiceItem &item : items)
            sum += item.price * double(item.quantity);
        return sum;
    }
    double totalGST() const
    {
        double sum = 0.0;
        for (const InvoiceItem &item : items)
            sum += item.gstAmount;
        return sum;
    }
    double grandTotal() const
    {
        double sum = 0.0;
        for (const InvoiceItem &item : items)
            sum += item.total;
        return sum;
    }

    bool operator==(const CartState &other) const = default;
};
