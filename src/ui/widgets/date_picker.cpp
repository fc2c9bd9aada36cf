#include "ui/widgets/date_picker.h"

#include "ui/widgets/app_dialog.h"
#include "ui/widgets/overlay_host.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace DatePicker {

void show(QWidget *from, const QDate &initial, const QDate &first, const QDate &last,
          std::function<void(const QDate &)> onPicked)
{
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return;
    auto *dialog = new AppDialog(360);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setHeader(AppIcon::Calendar, QColor(0x00, 0x61, 0xA4), QObject::tr("Select date"));
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // Days that cannot be picked (after the last day, before the first) are drawn as disabled;
    // a month page shows at most six weeks, so those within six weeks of the range are enough.
    QTextCharFormat outside;
    outside.setForeground(QColor(0xBD, 0xBD, 0xBD));
    for (int day = 1; day <= 42; ++day) {
        calendar->setDateTextFormat(last.addDays(day), outside);
        calendar->setDateTextFormat(first.addDays(-day), outside);
    }
    dialog->body()->addWidget(calendar);

    QPushButton *cancel = dialog->addButton(QObject::tr("Cancel"));
    QPushButton *ok = dialog->addButton(QObject::tr("OK"), true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, calendar, onPicked] {
        const QDate picked = calendar->selectedDate();
        dialog->dismiss();
        onPicked(picked);
    });
    // Enter on a day, or a double-click on it, chooses it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, ok, [ok] { ok->click(); });
    host->showDialog(dialog, true);
}

} // namespace DatePicker
