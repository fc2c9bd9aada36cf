#pragma once

#include "shop/billing/invoice_figures.h"
#include "shop/billing/invoice_item.h"
#include "shop/billing/payment.h"

#include <QList>
#include <QString>

#include <optional>

// The sale being built at the counter. Immutable: every change builds a new state.
struct CartState
{
    QList<InvoiceItem> items;
    QString customerName;
    QString customerPhone;
    // Cash, UPI or Card for the whole bill; "Split" when it is paid in the parts below.
    QString paymentMode = QStringLiteral("Cash");
    QList<Payment> parts;
    // The cash handed over for a bill paid wholly in cash, in paise; none: not typed.
    std::optional<qint64> cashTendered;
    bool roundToRupee = false; // the grand total rounded to the nearest rupee
    // The buyer's GSTIN, address and state code ("27"), as the invoice will print them; empty:
    // not given.
    QString customerGstin;
    QString customerAddress;
    QString customerState;
    // The shop's state code from its GSTIN, and whether it sells under the composition scheme
    // (no tax on its bills).
    QString shopState;
    bool composition = false;

    CartState copyWith(std::optional<QList<InvoiceItem>> newItems = std::nullopt,
                       std::optional<QString> newCustomerName = std::nullopt,
                       std::optional<QString> newCustomerPhone = std::nullopt,
                       std::optional<QString> newPaymentMode = std::nullopt) const
    {
        CartState next = *this;
        if (newItems)
            next.items = *newItems;
        if (newCustomerName)
            next.customerName = *newCustomerName;
        if (newCustomerPhone)
            next.customerPhone = *newCustomerPhone;
        if (newPaymentMode)
            next.paymentMode = *newPaymentMode;
        return next;
    }

    // The state the goods are supplied to: the buyer's when given, else the shop's.
    QString placeOfSupply() const { return customerState.isEmpty() ? shopState : customerState; }
    // Tax is IGST: the place of supply is a state other than the shop's.
    bool interState() const { return !shopState.isEmpty() && placeOfSupply() != shopState; }

    // The bill's money as it will be printed and stored.
    InvoiceFigures figures() const { return InvoiceFigures::of(items, roundToRupee); }

    // How the bill is being paid: its parts, or the whole bill in its one mode (with the cash
    // handed over, for cash).
    QList<Payment> payments() const
    {
        if (paymentMode == Payments::kSplit)
            return parts;
        return {Payment{paymentMode, figures().grand(), paymentMode == Payments::kCash ? cashTendered : std::nullopt}};
    }
    // Why the bill cannot be paid as it stands (see Payments::problem); empty when it can.
    QString paymentProblem() const { return Payments::problem(payments(), figures().grand()); }

    bool operator==(const CartState &other) const = default;
};
