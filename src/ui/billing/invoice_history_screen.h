#pragma once

#include "core/platform/print_facility.h"
#include "services/data_service.h"

#include "core/utils/shop_details.h"
#include "shop/billing/invoice_model.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class InvoiceHistoryModel;
class ProviderContainer;
class QComboBox;
class QFrame;
class QLineEdit;
class QStackedWidget;
class QTableView;

// Every recorded invoice, newest first, narrowed by a search text, a month and a year; a
// details dialog per invoice, from which it is printed again.
class InvoiceHistoryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceHistoryScreen)

public:
    explicit InvoiceHistoryScreen(ProviderContainer &container, QWidget *parent = nullptr);

    InvoiceHistoryModel *model() const { return _model; }
    QTableView *table() const { return _table; }
    QLineEdit *searchField() const { return _search; }
    QComboBox *monthBox() const { return _monthBox; }
    QComboBox *yearBox() const { return _yearBox; }
    QComboBox *kindBox() const { return _kindBox; }
    bool isShowingTable() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Reads the invoice's lines and the shop profile, then opens the dialog.
    void _showInvoiceDetails(const Invoice &invoice);
    // The dialog itself, for the invoice with its lines and credit notes.
    QWidget *openDetailsDialog(const InvoiceDetails &details);
    // Reads the invoice's lines with what has come back of each, and opens its return.
    void _startReturn(qint64 invoiceId);
    // Tells a print that failed, or was written to a file, of the document named `what`.
    void tellPrinted(const QFuture<PrintOutcome> &printed, const QString &what);
    void render();
    void applyFilter();

    ProviderContainer &_container;
    QLineEdit *_search;
    QComboBox *_monthBox;
    QComboBox *_yearBox;
    QComboBox *_kindBox;
    QStackedWidget *_body;
    QWidget *_problem = nullptr; // shown while the data cannot be read
    QTableView *_table;
    QFrame *_tableFrame = nullptr;
    InvoiceHistoryModel *_model;
    QString _selectedYear = QStringLiteral("All");
    bool _openingDetails = false;
    QPointer<QWidget> _detailsDialog;
};
