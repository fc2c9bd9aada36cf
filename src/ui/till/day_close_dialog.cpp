/*
 * Runs a counter's day at the till: opening it with a float, recording cash put in or taken out,
 * printing its running report, and closing it against a count of the drawer. TillPanel keeps the
 * last TillState it was given and sends its till jobs through act(), which on success stores the
 * new state, redraws everything from it, folds the open form away and only then runs the follow-up
 * step. A failed job leaves the state and the typed text as they were and shows the reason in the
 * panel. Reports, running or kept, are printed through printReport(). OpenDayDialog is a smaller
 * way in, for opening the next day and then carrying on with what was waiting.
 */
#include "ui/till/day_close_dialog.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/utils/number_format.h"
#include "services/counter_name.h"
#include "services/data_service.h"
#include "services/day_report.h"
#include "services/printing_service.h"
#include "services/shop_events.h"
#include "shop/billing/payment.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/print_helper.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Free functions have no tr() of their own; this one gives readPieces() and printReport() the
// DayCloseDialog translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("DayCloseDialog", text);
}

// Amounts here are whole paise in 64-bit integers, so sums and differences are exact; they become
// rupee text only at this point.
QString money(qint64 paise)
{
    return NumberFormat::rupeesFromPaisa(paise);
}

// A count of notes or coins as typed: blank is none; anything but a whole number from 0 is
// refused with why.
std::optional<int> readPieces(const QString &typed, int note, QString *why)
{
    // Blank and "0" both give 0, while "2.5", "-1" and "abc" are refused. The limit of 1'000'000
    // pieces keeps absurd counts out of the sums made from them.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return 0;
    bool read = false;
    const int pieces = text.toInt(&read);
    if (!read || pieces < 0 || pieces > 1'000'000) {
        *why = tr("₹%1: type how many notes or coins, a whole number from 0.").arg(note);
        return std::nullopt;
    }
    return pieces;
}

// Prints a day's report on the layout the cashier chooses; the outcome is said over the page.
void printReport(ProviderContainer &container, QWidget *from, const DayFigures &figures, const ShopDetails &shop)
{
    // The choice of layout and the printing both finish later, when the page may be gone. The
    // guarded pointer turns null in that case, and the figures and shop details are copied into
    // the callback so they don't depend on the panel. The container is held by reference and has
    // to outlive both steps.
    const QPointer<QWidget> page(from);
    PrintHelper::showPrintOptions(from, [&container, page, figures, shop](const QString &layoutKey) {
        if (!page)
            return;
        const QString what = DayReport::title(figures);
        deliver(
            container.read(printingServiceProvider)
                .printDayReport(layoutKey, figures, shop, container.platform().clock->now()),
            page, [page, what](const QFuture<PrintOutcome> &done) {
                // May be null, so both messages test it first.
                Messenger *messenger = Messenger::of(page);
                try {
                    // result() throws again whatever the print job threw, which is how a failure
                    // reaches the catch below. Of the outcomes that succeed, only a report saved
                    // to a file is announced, because the cashier needs to know where it went.
                    const PrintOutcome outcome = done.result();
                    if (outcome.kind == PrintOutcome::Kind::SavedToFile && messenger)
                        messenger->showMessage(tr("✅ %1 saved to %2").arg(what, QDir::toNativeSeparators(outcome.file)),
                                               AppTheme::success, 6000);
                } catch (...) {
                    if (messenger)
                        messenger->showMessage(tr("❌ Could not print the %1: %2").arg(what, describeCurrentException()),
                                               AppTheme::danger);
                }
            });
    });
}

// The dialog's body: what the counter's day stands at, the actions on it, and the kept days.
class TillPanel final : public QWidget
{
public:
    // All widgets are built before the first loadTill() at the end, since its answer goes to
    // render() and showForm(), which use the labels, the list and the forms without testing them.
    // The counter's name is read once here and used for each job the panel starts.
    TillPanel(ProviderContainer &container, AppDialog *dialog)
        : QWidget(dialog)
        , _container(container)
        , _dialog(dialog)
        , _counter(CounterName::of(container.platform().preferences))
    {
        auto *columns = new QHBoxLayout(this);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(8);
        columns->addLayout(left, 5);

        _status = AppTheme::label(tr("Reading the day…"), 11, QFont::DemiBold, AppTheme::onSurface, this);
        _status->setObjectName(QStringLiteral("tillStatus"));
        _status->setWordWrap(true);
        left->addWidget(_status);

        auto *actions = new QGridLayout;
        actions->setSpacing(6);
        _openAction = action(tr("Open Day"), QStringLiteral("openDay"), AppIcon::Storefront);
        _moveAction = action(tr("Cash In/Out"), QStringLiteral("cashInOut"), AppIcon::Banknote);
        _xAction = action(tr("X Report"), QStringLiteral("xReport"), AppIcon::Print);
        _closeAction = action(tr("Close Day"), QStringLiteral("closeDay"), AppIcon::Wallet);
        actions->addWidget(_openAction, 0, 0);
        actions->addWidget(_moveAction, 0, 1);
        actions->addWidget(_xAction, 1, 0);
        actions->addWidget(_closeAction, 1, 1);
        left->addLayout(actions);

        // One form at a time under the actions, each only as tall as its own fields.
        _forms = {buildOpenForm(), buildMoveForm(), buildCloseForm()};
        // Hidden forms take no room in the layout, so the column closes up around whichever one is
        // showing.
        for (QWidget *form : _forms) {
            form->hide();
            left->addWidget(form);
        }

        _problem = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::danger, this);
        _problem->setObjectName(QStringLiteral("tillProblem"));
        _problem->setWordWrap(true);
        _problem->hide();
        left->addWidget(_problem);

        left->addWidget(AppTheme::label(tr("Z reports kept"), 11, QFont::Bold, AppTheme::onSurface, this));
        _kept = new QListWidget(this);
        _kept->setObjectName(QStringLiteral("keptDays"));
        _kept->setAccessibleName(tr("Z reports kept"));
        _kept->setWordWrap(true);
        _kept->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _kept->setMinimumHeight(90);
        _kept->setMaximumHeight(140);
        left->addWidget(_kept);
        _reprint = new QPushButton(AppIcons::icon(AppIcon::Print, AppTheme::primary, 18), tr("Reprint Z Report"), this);
        _reprint->setObjectName(QStringLiteral("reprintZ"));
        _reprint->setProperty("flat", true);
        _reprint->setEnabled(false);
        left->addWidget(_reprint, 0, Qt::AlignLeft);
        left->addStretch(1);
        // The row is -1 when nothing is chosen, also after render() empties the list, so the
        // button follows the selection without further care.
        connect(_kept, &QListWidget::currentRowChanged, _reprint, [this](int row) { _reprint->setEnabled(row >= 0); });
        // Goes through click(), which does nothing on a disabled button, so Enter or a double
        // click obeys the same rule as the button itself.
        connect(_kept, &QListWidget::itemActivated, _reprint, [this] { _reprint->click(); });
        connect(_reprint, &QPushButton::clicked, this, [this] { reprint(); });

        // The running figures (or the last Z report), as they print.
        auto *right = new QVBoxLayout;
        right->setSpacing(6);
        _figuresTitle = AppTheme::label(QString(), 11, QFont::Bold, AppTheme::onSurface, this);
        _figuresTitle->setObjectName(QStringLiteral("figuresTitle"));
        right->addWidget(_figuresTitle);
        _figures = new QScrollArea(this);
        _figures->setObjectName(QStringLiteral("dayFigures"));
        _figures->setWidgetResizable(true);
        _figures->setFrameShape(QFrame::NoFrame);
        _figures->setMinimumWidth(340);
        // The bar always there: the figures are laid out for the width they keep.
        _figures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        _figures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        right->addWidget(_figures, 1);
        columns->addLayout(right, 6);

        // These three only unfold a form; nothing is saved until the form's own button or Enter
        // confirms it.
        connect(_openAction, &QPushButton::clicked, this, [this] { showForm(0); });
        connect(_moveAction, &QPushButton::clicked, this, [this] { showForm(1); });
        connect(_closeAction, &QPushButton::clicked, this, [this] { showForm(2); });
        connect(_xAction, &QPushButton::clicked, this, [this] {
            // The figures as they stand now, sales made since the dialog opened included.
            act(_container.read(dataServiceProvider).loadTill(_counter), [this] {
                if (_till.day)
                    printReport(_container, _dialog, *_till.day, _till.shop);
            });
        });
        // Until the first answer arrives it is unknown whether a day is open, so no action is
        // offered.
        setEnabledActions(false);
        // Once read, the keys start on what the day needs next: opening it, or its cash.
        act(_container.read(dataServiceProvider).loadTill(_counter),
            [this] { (_openAction->isEnabled() ? _openAction : _moveAction)->setFocus(Qt::OtherFocusReason); });
    }

private:
    QPushButton *action(const QString &text, const QString &name, AppIcon icon)
    {
        auto *button = new QPushButton(AppIcons::icon(icon, AppTheme::primary, 18), text, this);
        button->setObjectName(name);
        button->setProperty("flat", true);
        return button;
    }

    // Without the "flat" property the button takes the style sheet's filled look, which sets the
    // confirming step apart from the flat row made by action().
    QPushButton *confirmButton(QWidget *form, const QString &text, const QString &name)
    {
        auto *button = new QPushButton(text, form);
        button->setObjectName(name);
        return button;
    }

    QWidget *buildOpenForm()
    {
        auto *form = new QWidget(this);
        auto *layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        _float = new QLineEdit(form);
        _float->setPlaceholderText(QStringLiteral("0.00"));
        layout->addWidget(AppDialog::labelledField(tr("Opening float (cash in the drawer)"), _float, AppIcon::Rupee));
        _float->setObjectName(QStringLiteral("openingFloat"));
        QPushButton *open = confirmButton(form, tr("Open the Day"), QStringLiteral("confirmOpen"));
        layout->addWidget(open, 0, Qt::AlignRight);
        // Shared by the button and the Enter key. Pressing Enter twice quickly starts one job: the
        // first press raises _running to 1 and the second returns here.
        const auto confirm = [this] {
            if (_running > 0)
                return;
            QString why;
            // A refusal is known by the text in why, not by the missing amount. No amount and no
            // reason counts as 0, so a day can open on an empty drawer.
            const std::optional<qint64> amount = Payments::readAmount(_float->text(), &why);
            if (!why.isEmpty())
                return say(tr("Opening float: %1").arg(why));
            // act() has hidden the form by the time this step runs, taking the focused field with
            // it. The keys therefore move to Cash In/Out, which the freshly opened day has just
            // enabled.
            act(_container.read(dataServiceProvider).openDay(_counter, amount.value_or(0)), [this] {
                tell(tr("✅ The day is open."));
                _moveAction->setFocus(Qt::OtherFocusReason);
            });
        };
        connect(open, &QPushButton::clicked, this, confirm);
        connect(_float, &QLineEdit::returnPressed, this, confirm);
        return form;
    }

    QWidget *buildMoveForm()
    {
        auto *form = new QWidget(this);
        auto *layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        _direction = new QComboBox(form);
        _direction->setObjectName(QStringLiteral("cashDirection"));
        _direction->setAccessibleName(tr("Cash put in or taken out"));
        // The order matters: the confirm step below reads position 0 as cash out.
        _direction->addItems({tr("Cash out (taken from the drawer)"), tr("Cash in (put into the drawer)")});
        layout->addWidget(_direction);
        _amount = new QLineEdit(form);
        _amount->setPlaceholderText(QStringLiteral("0.00"));
        layout->addWidget(AppDialog::labelledField(tr("Amount"), _amount, AppIcon::Rupee));
        _amount->setObjectName(QStringLiteral("cashAmount"));
        _reason = new QLineEdit(form);
        _reason->setPlaceholderText(tr("Tea, change from the bank…"));
        layout->addWidget(AppDialog::labelledField(tr("Reason"), _reason, AppIcon::Edit));
        _reason->setObjectName(QStringLiteral("cashReason"));
        QPushButton *record = confirmButton(form, tr("Record"), QStringLiteral("confirmCash"));
        layout->addWidget(record, 0, Qt::AlignRight);
        const auto confirm = [this] {
            if (_running > 0)
                return;
            QString why;
            const std::optional<qint64> amount = Payments::readAmount(_amount->text(), &why);
            if (!why.isEmpty())
                return say(tr("Amount: %1").arg(why));
            // The sign carries the direction: ₹50.00 is sent as -5000 paise when taken out and as
            // 5000 when put in.
            const qint64 signedAmount = _direction->currentIndex() == 0 ? -amount.value_or(0) : amount.value_or(0);
            act(_container.read(dataServiceProvider).moveCash(_counter, signedAmount, _reason->text()), [this] {
                // Cleared only after the job succeeded; after a refusal the cashier finds the
                // amount and the reason still there to correct.
                _amount->clear();
                _reason->clear();
                tell(tr("✅ Recorded."));
                _moveAction->setFocus(Qt::OtherFocusReason);
            });
        };
        connect(record, &QPushButton::clicked, this, confirm);
        connect(_amount, &QLineEdit::returnPressed, this, confirm);
        connect(_reason, &QLineEdit::returnPressed, this, confirm);
        return form;
    }

    QWidget *buildCloseForm()
    {
        auto *form = new QWidget(this);
        auto *layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(AppTheme::label(tr("Count the drawer: notes and coins of each kind, or one total."), 10,
                                          QFont::Normal, AppTheme::grey, form));
        // The count against the cash expected, above the fields, in sight as they are typed.
        _countSums = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::onSurface, form);
        _countSums->setObjectName(QStringLiteral("countSums"));
        _countSums->setWordWrap(true);
        layout->addWidget(_countSums);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        int i = 0;
        // Two kinds of money share each grid row, each taking a label column and a field column.
        // The fourth kind has i = 3, so it lands in row 1 with its label in column 2 and its field
        // in column 3.
        for (const int note : DayBook::denominations()) {
            auto *field = new QLineEdit(form);
            field->setObjectName(QStringLiteral("count%1").arg(note));
            field->setAccessibleName(tr("Number of ₹%1").arg(note));
            field->setPlaceholderText(QStringLiteral("0"));
            field->setMaximumWidth(64);
            auto *label = new QLabel(QStringLiteral("₹%1 ×").arg(note), form);
            label->setBuddy(field);
            grid->addWidget(label, i / 2, (i % 2) * 2, Qt::AlignRight);
            grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
            _pieces.push_back({note, field});
            connect(field, &QLineEdit::textChanged, this, [this] { showCount(); });
            // _confirmClose is still null when this is connected. The lambda reads the member when
            // Enter is pressed, and by then the button below has been made.
            connect(field, &QLineEdit::returnPressed, this, [this] { _confirmClose->click(); });
            ++i;
        }
        layout->addLayout(grid);
        _total = new QLineEdit(form);
        _total->setPlaceholderText(tr("Or the total counted"));
        layout->addWidget(AppDialog::labelledField(tr("Total counted"), _total, AppIcon::Rupee));
        _total->setObjectName(QStringLiteral("countedTotal"));
        connect(_total, &QLineEdit::textChanged, this, [this] { showCount(); });
        connect(_total, &QLineEdit::returnPressed, this, [this] { _confirmClose->click(); });
        _confirmClose = confirmButton(form, tr("Close Day and Print Z Report"), QStringLiteral("confirmClose"));
        layout->addWidget(_confirmClose, 0, Qt::AlignRight);
        // Uses the same typedCount() as the live line above the fields, so the day closes on
        // exactly the value the cashier was shown, and a count refused there is refused here as
        // well.
        connect(_confirmClose, &QPushButton::clicked, this, [this] {
            if (_running > 0)
                return;
            QString why;
            const std::optional<std::pair<qint64, std::map<int, int>>> counted = typedCount(&why);
            if (!counted)
                return say(why);
            act(_container.read(dataServiceProvider).closeDay(_counter, counted->first, counted->second), [this] {
                // Runs only after a successful close, with _till already replaced by closeDay()'s
                // answer. Listeners therefore hear of a close that has happened, and the report
                // below is printed from that answer rather than from the figures shown before.
                emit _container.read(shopEventsProvider).dayClosed();
                tell(tr("✅ The day is closed."));
                if (_till.day)
                    printReport(_container, _dialog, *_till.day, _till.shop);
            });
        });
        return form;
    }

    // The count as typed: its value with the pieces (none when one total was typed), or why not.
    std::optional<std::pair<qint64, std::map<int, int>>> typedCount(QString *why) const
    {
        // Maps a note's face value to its number of pieces. Zeros are left out, so fields full of
        // "0" count the same as blank ones, and the total must then carry the count.
        std::map<int, int> count;
        for (const auto &[note, field] : _pieces) {
            const std::optional<int> pieces = readPieces(field->text(), note, why);
            if (!pieces)
                return std::nullopt;
            if (*pieces > 0)
                count[note] = *pieces;
        }
        // The test after this call treats any text in why as a refusal of the total, so callers
        // have to pass an empty string in. readPieces() can't interfere, as it writes a reason
        // only where this function returns at once.
        const std::optional<qint64> total = Payments::readAmount(_total->text(), why);
        if (!why->isEmpty()) {
            *why = tr("Total counted: %1").arg(*why);
            return std::nullopt;
        }
        // Both ways of counting may be filled in as long as they agree. Pieces worth 130000 paise
        // pass with a total of 130000, but with 125000 the count is refused, since nothing tells
        // which of the two is right.
        if (!count.empty() && total && *total != DayBook::countValue(count)) {
            *why = tr("The notes and coins come to %1 but the total says %2: clear one of them.")
                       .arg(money(DayBook::countValue(count)), money(*total));
            return std::nullopt;
        }
        if (count.empty() && !total) {
            *why = tr("Type the notes and coins counted, or the total.");
            return std::nullopt;
        }
        // The pieces decide the value when there are some. With a total alone the map stays empty,
        // which tells closeDay() that no breakdown was typed.
        return std::make_pair(count.empty() ? *total : DayBook::countValue(count), count);
    }

    void showCount()
    {
        // Without a day there is no expected cash to compare with.
        if (!_till.day)
            return;
        // Taken from the last state received, so a refreshed till changes the comparison without
        // the count being typed again.
        const qint64 expected = _till.day->expectedCash();
        QString why;
        const auto counted = typedCount(&why);
        if (!counted) {
            // Nothing typed yet shows what is expected; a count that cannot be read says why.
            const bool blank = std::all_of(_pieces.begin(), _pieces.end(),
                                           [](const auto &piece) { return piece.second->text().trimmed().isEmpty(); })
                && _total->text().trimmed().isEmpty();
            _countSums->setText(blank ? tr("Expected cash: %1").arg(money(expected)) : why);
            // Setting the sheet replaces the one AppTheme::label() gave. The blank case removes it
            // altogether, and the text returns to the palette's ordinary colour after an earlier
            // red or green.
            _countSums->setStyleSheet(blank ? QString() : QStringLiteral("color: %1;").arg(AppTheme::danger.name()));
            return;
        }
        // Negative means the drawer is short. With 250000 paise expected and 249500 counted the
        // difference is -500 and the line turns red; an exact or higher count shows green.
        const qint64 difference = counted->first - expected;
        _countSums->setText(tr("Expected cash: %1 · Counted: %2 · Difference: %3")
                                .arg(money(expected), money(counted->first), DayReport::differenceText(difference)));
        _countSums->setStyleSheet(
            QStringLiteral("color: %1;").arg((difference < 0 ? AppTheme::danger : AppTheme::success).name()));
    }

    // Shows the form (0 open, 1 cash in or out, 2 close; -1 none) and starts the keys in it.
    void showForm(int index)
    {
        // A reason left from an earlier attempt would otherwise stand under a form it doesn't
        // belong to.
        _problem->hide();
        for (size_t i = 0; i < _forms.size(); ++i)
            _forms[i]->setVisible(int(i) == index);
        if (index == 0)
            _float->setFocus();
        else if (index == 1)
            _direction->setFocus();
        else if (index == 2) {
            // Expected cash may have moved since the form was last open, and text typed then is
            // still in the fields, so the line is worked out anew before it is seen.
            showCount();
            _pieces.front().second->setFocus();
        }
    }

    // Stays in the panel until the next job or form change hides it, unlike the passing message of
    // tell(), so the reason can be read while the field is corrected.
    void say(const QString &why)
    {
        _problem->setText(why);
        _problem->show();
    }

    void tell(const QString &what)
    {
        if (Messenger *messenger = Messenger::of(_dialog))
            messenger->showMessage(what, AppTheme::success, 4000);
    }

    void setEnabledActions(bool known)
    {
        // Gives three cases. With no day yet, or with a closed one, only Open Day is enabled; with
        // an open day the other three are enabled and Open Day is not; before the first answer all
        // four are off.
        const bool open = known && _till.day && !_till.day->day.closed();
        _openAction->setEnabled(known && !open);
        _moveAction->setEnabled(open);
        _xAction->setEnabled(open);
        _closeAction->setEnabled(open);
    }

    // Runs a till job; its till is shown, then `then` runs. A refusal is said in the dialog.
    void act(const QFuture<TillState> &job, std::function<void()> then)
    {
        _problem->hide();
        // A count rather than a flag, because jobs can overlap: the X report doesn't wait for a
        // running one. With two under way, the first to return leaves 1, and the forms stay
        // blocked until the second is back.
        ++_running;
        deliver(job, this, [this, then = std::move(then)](const QFuture<TillState> &done) {
            // Comes before result(), which may throw; otherwise a refused job would leave the
            // forms blocked for good.
            --_running;
            try {
                // When result() throws, nothing is assigned and _till keeps its last good value.
                // The return in the catch also leaves the form open and skips the follow-up step.
                _till = done.result();
            } catch (...) {
                say(describeCurrentException());
                return;
            }
            // The order counts: render() enables the right actions from the new state and
            // showForm(-1) clears the form away, so the follow-up can read _till and put the focus
            // on a button that is able to take it.
            render();
            showForm(-1);
            then();
        });
    }

    void render()
    {
        const QDateTime now = _container.platform().clock->now();
        if (!_till.day)
            _status->setText(tr("%1: no day opened yet. Open the day with the cash in the drawer.").arg(_counter));
        else if (_till.day->day.closed())
            _status->setText(tr("%1: the day closed %2. The next sale opens the next day.")
                                 .arg(_counter, DayReport::timeText(*_till.day->day.closedAt)));
        else
            _status->setText(
                tr("%1: the day is open since %2. Cash expected in the drawer: %3.")
                    .arg(_counter, DayReport::timeText(_till.day->day.openedAt), money(_till.day->expectedCash())));
        setEnabledActions(true);

        // Built afresh each time rather than updated, since the number and kind of lines vary with
        // the day's figures.
        auto *content = new QWidget;
        auto *grid = new QGridLayout(content);
        grid->setContentsMargins(0, 0, 8, 0);
        grid->setVerticalSpacing(2);
        grid->setColumnStretch(0, 1);
        if (_till.day) {
            _figuresTitle->setText(DayReport::title(*_till.day));
            int row = 0;
            for (const DayReport::Line &line : DayReport::lines(*_till.day, now)) {
                const bool heading = line.kind == DayReport::Line::Kind::Heading;
                // Only ordinary rows are set in normal weight; headings and the remaining kinds of
                // line are bold.
                const QFont::Weight weight = line.kind == DayReport::Line::Kind::Row ? QFont::Normal : QFont::Bold;
                auto *label =
                    AppTheme::label(line.label, 10, weight, heading ? AppTheme::primary : AppTheme::onSurface, content);
                // A heading or a reason typed at the counter may be long: it wraps, the figure
                // beside it never.
                label->setWordWrap(heading || line.label.startsWith(QStringLiteral("In: "))
                                   || line.label.startsWith(QStringLiteral("Out: ")));
                // A heading has no figure, so it spans both columns and skips the value label.
                if (heading) {
                    label->setContentsMargins(0, 6, 0, 0);
                    grid->addWidget(label, row++, 0, 1, 2);
                    continue;
                }
                auto *value = AppTheme::label(line.value, 10, weight, AppTheme::onSurface, content);
                value->setObjectName(QStringLiteral("figure_") + line.label);
                // Read alone, a figure says nothing of what it measures, so its spoken name holds
                // the label too, as in "Label: value".
                value->setAccessibleName(line.label + QStringLiteral(": ") + line.value);
                value->setAlignment(Qt::AlignRight | Qt::AlignTop);
                // A range of numbers ("QM/26-27/000001 to …") breaks between them.
                value->setWordWrap(line.value.contains(QLatin1Char(' '))
                                   && !line.value.startsWith(QStringLiteral("₹")));
                value->setTextInteractionFlags(Qt::TextSelectableByMouse);
                grid->addWidget(label, row, 0);
                grid->addWidget(value, row++, 1);
            }
            // The empty row after the last line takes up spare height, which keeps a short report
            // at the top instead of spread over the area.
            grid->setRowStretch(row, 1);
        } else {
            _figuresTitle->setText(tr("No figures yet"));
            auto *none = AppTheme::label(tr("The day's figures show here once the day is open."), 10, QFont::Normal,
                                         AppTheme::grey, content);
            none->setWordWrap(true);
            grid->addWidget(none, 0, 0);
            grid->setRowStretch(1, 1);
        }
        // The scroll area takes ownership and deletes the content it held before. No label made
        // above may be kept in a member, as it would dangle after the next redraw.
        _figures->setWidget(content);

        // The choice is remembered by the day's id, not its row, because a newly closed day can
        // shift the rows. 0 stands for no choice.
        const qint64 chosen = _kept->currentRow() >= 0 ? _kept->currentItem()->data(Qt::UserRole).toLongLong() : 0;
        _kept->clear();
        for (const Day &day : _till.closedDays) {
            auto *item = new QListWidgetItem(tr("%1: %2 to %3")
                                                 .arg(day.counter, DayReport::timeText(day.openedAt),
                                                      DayReport::timeText(day.closedAt.value_or(day.openedAt))),
                                             _kept);
            // reprint() loads the figures by this id; the text is for reading only.
            item->setData(Qt::UserRole, day.id);
            if (day.id == chosen)
                _kept->setCurrentItem(item);
        }
        // The placeholder has no flags, so it can't be selected or activated, and reprint() also
        // turns away an item that isn't enabled.
        if (_till.closedDays.empty())
            (new QListWidgetItem(tr("None yet"), _kept))->setFlags(Qt::NoItemFlags);
    }

    void reprint()
    {
        QListWidgetItem *item = _kept->currentItem();
        if (!item || !(item->flags() & Qt::ItemIsEnabled))
            return;
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        // The answer is a day's figures, not a TillState, so this goes to deliver() directly: the
        // panel isn't redrawn, an open form stays open and _running isn't touched. The shop
        // details printed are those of the last till read.
        deliver(_container.read(dataServiceProvider).loadDayFigures(id), this, [this](const QFuture<DayFigures> &done) {
            try {
                printReport(_container, _dialog, done.result(), _till.shop);
            } catch (...) {
                say(describeCurrentException());
            }
        });
    }

    // Held by reference and read again for each job, so the container must outlive the panel.
    ProviderContainer &_container;
    AppDialog *_dialog;
    int _running = 0; // till jobs asked for and not yet back: a second press waits for them
    QString _counter;
    // The last state received, replaced as a whole and only in act(). What the panel shows comes
    // from here, so a new action should return a TillState through act() instead of changing
    // widgets itself.
    TillState _till;
    QLabel *_status;
    QLabel *_problem;
    QPushButton *_openAction, *_moveAction, *_xAction, *_closeAction;
    std::array<QWidget *, 3> _forms{};
    QLineEdit *_float = nullptr;
    QComboBox *_direction = nullptr;
    QLineEdit *_amount = nullptr, *_reason = nullptr;
    // Each note's face value with its field, in the order of DayBook::denominations(). showForm()
    // focuses the first one, so the list must not be empty.
    std::vector<std::pair<int, QLineEdit *>> _pieces;
    QLineEdit *_total = nullptr;
    QLabel *_countSums = nullptr;
    QPushButton *_confirmClose = nullptr;
    QLabel *_figuresTitle;
    QScrollArea *_figures;
    QListWidget *_kept;
    QPushButton *_reprint;
};

} // namespace

AppDialog *DayCloseDialog::create(ProviderContainer &container, QWidget * /*page*/)
{
    // Has no parent here; the dialog is handed back for the caller to show.
    auto *dialog = new AppDialog(900);
    dialog->setObjectName(QStringLiteral("dayCloseDialog"));
    dialog->setHeader(AppIcon::Wallet, AppTheme::primary, tr("Day's Close"));
    dialog->letBodyScroll();
    auto *panel = new TillPanel(container, dialog);
    dialog->body()->addWidget(panel);
    // Each form saves when it is confirmed, so leaving undoes nothing, and the visible text
    // becomes "Done" while the object name stays "cancel".
    QPushButton *done = dialog->addButton(tr("Cancel"));
    done->setText(tr("Done"));
    done->setObjectName(QStringLiteral("cancel"));
    QObject::connect(done, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    return dialog;
}

// closedAt is put into the sentence as it comes, so it must already be readable text. onOpened
// runs only after the day has opened; leaving by Cancel never calls it.
AppDialog *OpenDayDialog::create(ProviderContainer &container, const QString &closedAt, std::function<void()> onOpened)
{
    auto *dialog = new AppDialog(420);
    dialog->setObjectName(QStringLiteral("openDayDialog"));
    dialog->setHeader(AppIcon::Storefront, AppTheme::primary, tr("Open the Next Day"));
    const QString counter = CounterName::of(container.platform().preferences);
    auto *text = AppTheme::label(
        tr("The day at %1 was closed %2. Type the cash in the drawer to open the next day.").arg(counter, closedAt), 10,
        QFont::Normal, AppTheme::onSurface, dialog);
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    auto *amount = new QLineEdit;
    amount->setPlaceholderText(QStringLiteral("0.00"));
    dialog->body()->addWidget(AppDialog::labelledField(tr("Opening float"), amount, AppIcon::Rupee));
    amount->setObjectName(QStringLiteral("openingFloat"));
    auto *problem = AppTheme::label(QString(), 10, QFont::DemiBold, AppTheme::danger, dialog);
    problem->setObjectName(QStringLiteral("openProblem"));
    problem->setWordWrap(true);
    problem->hide();
    dialog->body()->addWidget(problem);
    QPushButton *cancel = dialog->addButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *open = dialog->addButton(tr("Open Day and Continue"), true);
    open->setObjectName(QStringLiteral("confirmOpen"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // The container is captured by reference and must outlive the dialog; the counter's name and
    // onOpened are copied, since this call has long returned when the button is pressed.
    QObject::connect(open, &QPushButton::clicked, dialog,
                     [&container, dialog, amount, problem, open, counter, onOpened] {
                         QString why;
                         const std::optional<qint64> paise = Payments::readAmount(amount->text(), &why);
                         if (!why.isEmpty()) {
                             problem->setText(tr("Opening float: %1").arg(why));
                             problem->show();
                             return;
                         }
                         // Blocks a second press while the job runs, and Enter with it, because
                         // the field's Enter goes through this button's click().
                         open->setEnabled(false);
                         deliver(container.read(dataServiceProvider).openDay(counter, paise.value_or(0)), dialog,
                                 [dialog, problem, open, onOpened](const QFuture<TillState> &done) {
                                     try {
                                         // Called only to bring out an exception; the state it
                                         // returns isn't needed here.
                                         done.result();
                                     } catch (...) {
                                         problem->setText(describeCurrentException());
                                         problem->show();
                                         // Lets the cashier try again after a refusal, with the
                                         // amount still in the field.
                                         open->setEnabled(true);
                                         return;
                                     }
                                     // The dialog is dismissed first, so whatever onOpened
                                     // continues with doesn't start beneath it.
                                     dialog->dismiss();
                                     onOpened();
                                 });
                     });
    QObject::connect(amount, &QLineEdit::returnPressed, open, &QPushButton::click);
    return dialog;
}
