#pragma once

#include "shop/customers/customer_book.h"

#include <QWidget>

#include <vector>

class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The customer book: every customer with what they owe, searched as the cashier types, or the
// Dues list (those who owe, the longest owing first); a customer added or edited, a payment
// received with its receipt, a statement shown and printed.
class CustomersScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomersScreen)

public:
    explicit CustomersScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // The rows as shown, each cell's text (for tests and screen readers).
    QStringList rowTexts() const;
    // Reads the book again (or the Dues list, when shown).
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    std::optional<CustomerAccount> selected() const;
    void addCustomer();
    void editCustomer();
    void openCustomer(const std::optional<CustomerAccount> &account);
    void receivePayment();
    void showStatement();

    ProviderContainer &_container;
    QLineEdit *_search;
    QPushButton *_dues;
    QTableWidget *_table;
    QLabel *_summary;
    std::vector<CustomerAccount> _accounts;
    std::vector<size_t> _shown; // indexes into _accounts, in table order
    bool _loading = false;
};
