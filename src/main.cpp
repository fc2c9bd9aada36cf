/*
 * Starts the program: sets the application's identity and theme, ties the shared database helper
 * to the database thread, then shows the window and runs the event loop.
 */
#include "core/database/database_helper.h"
#include "core/database/database_thread.h"
#include "core/platform/platform.h"
#include "core/providers/provider_container.h"
#include "core/theme/app_theme.h"
#include "my_app.h"

#include <QApplication>

#include <sqlite3.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmart"));
    QApplication::setApplicationName(QStringLiteral("Quillmart"));
    sqlite3_initialize();
    AppTheme::apply(app);

    // Locals are destroyed in reverse order: the window goes before the container, and the
    // container before this thread.
    DatabaseThread databaseThread;
    databaseThread.confine(DatabaseHelper::instance());
    ProviderContainer container(Platform::system(), databaseThread, DatabaseHelper::instance());
    MyApp window(container);
    window.prepareAndShow();
    return app.exec();
}
