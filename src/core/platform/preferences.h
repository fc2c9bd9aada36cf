#pragma once

#include <QString>
#include <QVariant>

// The user's persistent key-value preferences.
class Preferences
{
public:
    virtual ~Preferences() = default;
    virtual QVariant value(const QString &key, const QVariant &fallback = {}) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;

    // The preferences store of the desktop, through QSettings.
    static Preferences &system();
};
