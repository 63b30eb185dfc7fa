#pragma once

#include "tests/QtPrinters.h"
#include "tests/fakes/FakeAnnouncer.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeDesktopNotification.h"
#include "tests/fakes/FakeExecutablePath.h"
#include "tests/fakes/FakeFileDialog.h"
#include "tests/fakes/FakeHelpViewer.h"
#include "tests/fakes/FakeLauncherEntry.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeTimeLocale.h"
#include "tests/fakes/FakeUrlOpener.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class TApplication;

// Every platform service replaced by a recording fake for the object's life.
// The executable path points into a fresh temporary folder, so a settings
// file is the test's own.
class FakePlatform
{
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeSound sound;
    FakeClock clock;
    FakeTimeLocale timeLocale;
    FakeUrlOpener urlOpener;
    FakeHelpViewer helpViewer;
    FakeExecutablePath executablePath;
    FakeFileDialog fileDialog;
    FakeMessageBox messageBox;
    FakeDesktopNotification notification;
    FakeLauncherEntry launcherEntry;
    FakeAnnouncer announcer;
    QTemporaryDir dir;

    // <dir>/vornic, where the program would stand.
    QString exePath() const { return executablePath.path; }
    QString settingsPath() const { return dir.filePath(QStringLiteral("vornic.INI")); }
};

// The program as main() starts it, with fakes: the application object with
// its title and help-file name, Form1 through its creation sequence, then
// HelpForm. Nothing is shown until show() is called.
class FakeProgram
{
public:
    // Runs `beforeCreate` after the fakes are in place (e.g. to write a
    // settings file) and before the windows are made.
    explicit FakeProgram(const std::function<void(FakePlatform&)>& beforeCreate = {});
    ~FakeProgram();

    FakePlatform platform;
    std::unique_ptr<TApplication> application;
};
