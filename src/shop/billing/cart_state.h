#pragma once

#include "shop/billing/invoice_figures.h"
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
    bool roundToRupee = false; // the grand total rounded to the nearest rupee

    CartState copyWith(std::optional<QList<InvoiceItem>> newItems = std::nullopt,
                       std::optional<QString> newCustomerName = std::nullopt,
                       std::optional<QString> newCustomerPhone = std::nullopt,
                       std::optional<QString> newPaymentMode = std::nullopt) const
    {
        return CartState{newItems ? *newItems : items, newCustomerName ? *newCustomerName : customerName,
                         newCustomerPhone ? *newCustomerPhone : customerPhone,
                         newPaymentMode ? *newPaymentMode : paymentMode, roundToRupee};
    }

    // The bill's money as it will be printed and stored.
    InvoiceFigures figures() const { return InvoiceFigures::of(items, roundToRupee); }

    bool operator==(const CartState &other) const = default;
};
