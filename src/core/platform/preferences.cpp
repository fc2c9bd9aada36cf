#include "core/platform/preferences.h"

#include "core/platform/replace_file.h"

#include <QFileInfo>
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
        // The shop's settings (its server's address among them) are no other user's to read.
        makePrivateFile(settings.fileName());
        makePrivateFolder(QFileInfo(settings.fileName()).absolutePath());
    }
};
} // namespace

Preferences &Preferences::system()
{
    static SettingsPreferences preferences;
    return preferences;
}
