#include "core/platform/file_dialog.h"

#include <QFileDialog>

namespace {
class SystemFileDialog final : public FileDialog
{
public:
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }
};
} // namespace

FileDialog &FileDialog::system()
{
    static SystemFileDialog dialog;
    return dialog;
}
