#pragma once

#include <QDate>

#include <functional>

class QWidget;

// The in-window date picker: a calendar in a dialog over the page.
namespace DatePicker {

// Opens it over the page that holds `from`; onPicked runs only when a date is confirmed.
void show(QWidget *from, const QDate &initial, const QDate &first, const QDate &last,
          std::function<void(const QDate &)> onPicked);

} // namespace DatePicker
