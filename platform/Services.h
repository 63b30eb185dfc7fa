// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

class IAnnouncer;
class IClock;
class IDesktopNotification;
class IFileDialog;
class IHelpViewer;
class ILauncherEntry;
class IMessageBox;
class ISound;
class ITerminationRequests;
class IUrlOpener;
class IWindowEvents;

// Every side effect the program has, one service each: built once at start
// (SystemServices, or the fakes of a test) and handed to whatever needs
// them. The bundle owns nothing; its owner outlives every holder.
struct Services
{
    ISound& sound;
    IClock& clock;
    IUrlOpener& urlOpener;
    IHelpViewer& helpViewer;
    IFileDialog& fileDialog;
    IMessageBox& messageBox;
    IDesktopNotification& notification;
    ILauncherEntry& launcherEntry;
    IAnnouncer& announcer;
    IWindowEvents& windowEvents;
    ITerminationRequests& termination;
    // The running program's file, links resolved: the settings file stands
    // beside it and the version data is read from it. It does not change
    // while the program runs, so a value serves. In the file system's own
    // bytes, which need not be valid in the locale's encoding.
    QByteArray executablePath;
};
