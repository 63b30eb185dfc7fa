// SPDX-License-Identifier: MIT
#pragma once

#include "app/Program.h"
#include "platform/Services.h"
#include "tests/QtPrinters.h"
#include "tests/fakes/FakeAnnouncer.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeDesktopNotification.h"
#include "tests/fakes/FakeFileDialog.h"
#include "tests/fakes/FakeHelpViewer.h"
#include "tests/fakes/FakeLauncherEntry.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeTerminationRequests.h"
#include "tests/fakes/FakeUrlOpener.h"
#include "tests/fakes/FakeWindowEvents.h"

#include <QFile>

#include <QTemporaryDir>

#include <functional>
#include <memory>

class TApplication;

// Every platform service as a recording fake. The executable path points
// into a fresh temporary folder, so a settings file is the test's own.
class FakePlatform
{
public:
    FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeSound sound;
    FakeClock clock;
    FakeUrlOpener urlOpener;
    FakeHelpViewer helpViewer;
    FakeFileDialog fileDialog;
    FakeMessageBox messageBox;
    FakeDesktopNotification notification;
    FakeLauncherEntry launcherEntry;
    FakeAnnouncer announcer;
    FakeWindowEvents windowEvents;
    FakeTerminationRequests termination;
    QTemporaryDir dir;
    // <dir>/vornic, where the program would stand.
    QByteArray executablePath;

    // The bundle the program is handed, made of the fakes above.
    Services services();

    QString exePath() const { return QFile::decodeName(executablePath); }
    QString settingsPath() const { return dir.filePath(QStringLiteral("vornic.INI")); }
};

// The program as main() starts it, with fakes: the application object with
// its title and help-file name, Form1 through its creation sequence, then
// HelpForm. Nothing is shown until show() is called.
class FakeProgram
{
public:
    // Runs `beforeCreate` once the fakes are made (e.g. to write a settings
    // file) and before the program is handed them.
    explicit FakeProgram(const std::function<void(FakePlatform&)>& beforeCreate = {});
    ~FakeProgram();

    FakePlatform platform;
    // The count the main window works on, for a test to put where no
    // command puts it.
    ProgramParts parts;
    std::unique_ptr<TApplication> application;
};
