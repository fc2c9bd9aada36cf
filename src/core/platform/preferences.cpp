#include "core/platform/preferences.h"

#include <QSettings>

namespace {
class SettingsPreferences final : public Preferences
{
public:
    QVariant value(const QString &key, const QVariant &fallback) const override
    {
        return QSettings().value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override
    {
        QSettings settings;
        settings.setValue(key, value);
        settings.sync();
    }
};
} // namespace

Preferences &Preferences::system()
{
    static SettingsPreferences preferences;
    return preferences;
}
