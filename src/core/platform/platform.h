#pragma once

class AppPaths;
class Clock;
class FileDialog;
class Preferences;
class PrintFacility;
class ProcessLauncher;
class SecretStore;

// The program's outside world, in one place, so tests can replace any part of it.
struct Platform
{
    Clock *clock = nullptr;
    AppPaths *paths = nullptr;
    Preferences *preferences = nullptr;
    FileDialog *fileDialog = nullptr;
    ProcessLauncher *launcher = nullptr;
    PrintFacility *printFacility = nullptr;
    SecretStore *secrets = nullptr;

    static Platform system();
};
