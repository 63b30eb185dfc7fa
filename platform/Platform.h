#pragma once

class ISound;
class IClock;
class ITimeLocale;
class IUrlOpener;
class IHelpViewer;
class IExecutablePath;
class IFileDialog;
class IMessageBox;
class IDesktopNotification;
class ILauncherEntry;
class IAnnouncer;
class IWindowEvents;

// Where the program reaches its side effects. Each service defaults to the
// real implementation; tests put fakes in their place. The services are not
// owned here.
class Platform
{
public:
    // A replacement, else the application object's own service; silence
    // while there is neither.
    static ISound& sound();
    static IClock& clock();
    static ITimeLocale& timeLocale();
    static IUrlOpener& urlOpener();
    static IHelpViewer& helpViewer();
    static IExecutablePath& executablePath();
    static IFileDialog& fileDialog();
    static IMessageBox& messageBox();
    static IDesktopNotification& notification();
    static ILauncherEntry& launcherEntry();
    static IAnnouncer& announcer();
    static IWindowEvents& windowEvents();

    // nullptr puts the real service back.
    static void setSound(ISound* s);
    static void setClock(IClock* c);
    static void setTimeLocale(ITimeLocale* t);
    static void setUrlOpener(IUrlOpener* u);
    static void setHelpViewer(IHelpViewer* h);
    static void setExecutablePath(IExecutablePath* e);
    static void setFileDialog(IFileDialog* f);
    static void setMessageBox(IMessageBox* m);
    static void setNotification(IDesktopNotification* n);
    static void setLauncherEntry(ILauncherEntry* l);
    static void setAnnouncer(IAnnouncer* a);
    static void setWindowEvents(IWindowEvents* w);

    // The application object's sound service, for the object's life; a
    // replacement set with setSound takes precedence.
    static void setApplicationSound(ISound* s);
    // Likewise the application object's session-bus and accessibility
    // services, which must end before Qt does.
    static void setApplicationNotification(IDesktopNotification* n);
    static void setApplicationLauncherEntry(ILauncherEntry* l);
    static void setApplicationAnnouncer(IAnnouncer* a);
};
