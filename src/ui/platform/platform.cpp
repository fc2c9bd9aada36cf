#include "core/platform/platform.h"

#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/preferences.h"
#include "core/platform/print_facility.h"
#include "core/platform/process_launcher.h"
#include "core/platform/secret_store.h"

Platform Platform::system()
{
    return Platform{&Clock::system(),           &AppPaths::system(),      &Preferences::system(), &FileDialog::system(),
                    &ProcessLauncher::system(), &PrintFacility::system(), &SecretStore::system()};
}
