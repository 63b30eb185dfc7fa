/*
 * Picks the object behind each platform service anew at every call. File-scope pointers hold the
 * candidates and the setters only overwrite them, so a change shows at the next getter call, while
 * a reference fetched earlier still means the old object. Services with an application pointer
 * fall back from replacement to application object to a silent one; the others go from replacement
 * straight to a real object. The pointers have no lock, so setting and getting must not overlap on
 * different threads.
 */
#include "platform/Platform.h"

#include "platform/ChmHelpViewer.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/IAnnouncer.h"
#include "platform/IDesktopNotification.h"
#include "platform/ILauncherEntry.h"
#include "platform/ISound.h"
#include "platform/ProcessExecutablePath.h"
#include "platform/QtFileDialog.h"
#include "platform/QtMessageBox.h"
#include "platform/SystemClock.h"
#include "platform/SystemTimeLocale.h"
#include "platform/X11WindowEvents.h"

namespace {

// Null means not set. Where a service has two pointers, clearing one leaves the other in force.
ISound* g_sound = nullptr;
ISound* g_applicationSound = nullptr;
IClock* g_clock = nullptr;
ITimeLocale* g_timeLocale = nullptr;
IUrlOpener* g_urlOpener = nullptr;
IHelpViewer* g_helpViewer = nullptr;
IExecutablePath* g_executablePath = nullptr;
IFileDialog* g_fileDialog = nullptr;
IMessageBox* g_messageBox = nullptr;
IDesktopNotification* g_notification = nullptr;
IDesktopNotification* g_applicationNotification = nullptr;
ILauncherEntry* g_launcherEntry = nullptr;
ILauncherEntry* g_applicationLauncherEntry = nullptr;
IAnnouncer* g_announcer = nullptr;
IAnnouncer* g_applicationAnnouncer = nullptr;
IWindowEvents* g_windowEvents = nullptr;

// The real services are made on first use, so a test that replaces one never
// touches the real thing.
template <class Real, class Interface> Interface& serviceOr(Interface* replacement)
{
    if (replacement)
        return *replacement;
    // Each pair of Real and Interface has its own static. Clearing a replacement later brings back
    // this same object, with the state it had.
    static Real real;
    return real;
}

// Before and after the application object there is nobody to hear a sound,
// and no worker thread to end at exit.
struct SilentSound : ISound
{
    void MessageBeep() override {}
    void PlaySoundAsync(const QByteArray&) override {}
};

// Likewise no session bus and no screen reader to reach.
struct SilentNotification : IDesktopNotification
{
    void show(const QString&, const QString&) override {}
    void withdraw() override {}
    // The handler is dropped, so one set while this object answers must be set again once the
    // application's service is in place.
    void setOnActivated(std::function<void()>) override {}
};
struct SilentLauncherEntry : ILauncherEntry
{
    void setProgress(double, bool) override {}
};
struct SilentAnnouncer : IAnnouncer
{
    void announce(QWidget*, const QString&) override {}
};

// Handing the application's pointer to serviceOr as its replacement makes the silent class the
// default. With g_notification null and g_applicationNotification set, the latter answers; with
// both null, SilentNotification does.
template <class Silent, class Interface>
Interface& replacementOr(Interface* replacement, Interface* application)
{
    if (replacement)
        return *replacement;
    return serviceOr<Silent>(application);
}

} // namespace

ISound& Platform::sound()
{
    if (g_sound)
        return *g_sound;
    return serviceOr<SilentSound>(g_applicationSound);
}
IClock& Platform::clock()
{
    return serviceOr<SystemClock>(g_clock);
}
ITimeLocale& Platform::timeLocale()
{
    return serviceOr<SystemTimeLocale>(g_timeLocale);
}
IUrlOpener& Platform::urlOpener()
{
    return serviceOr<DesktopUrlOpener>(g_urlOpener);
}
IHelpViewer& Platform::helpViewer()
{
    return serviceOr<ChmHelpViewer>(g_helpViewer);
}
IExecutablePath& Platform::executablePath()
{
    return serviceOr<ProcessExecutablePath>(g_executablePath);
}
IFileDialog& Platform::fileDialog()
{
    return serviceOr<QtFileDialog>(g_fileDialog);
}
IMessageBox& Platform::messageBox()
{
    return serviceOr<QtMessageBox>(g_messageBox);
}

IDesktopNotification& Platform::notification()
{
    return replacementOr<SilentNotification>(g_notification, g_applicationNotification);
}
ILauncherEntry& Platform::launcherEntry()
{
    return replacementOr<SilentLauncherEntry>(g_launcherEntry, g_applicationLauncherEntry);
}
IAnnouncer& Platform::announcer()
{
    return replacementOr<SilentAnnouncer>(g_announcer, g_applicationAnnouncer);
}

IWindowEvents& Platform::windowEvents()
{
    // A replacement has to be set before the first call if X11WindowEvents is not to be
    // constructed at all.
    return serviceOr<X11WindowEvents>(g_windowEvents);
}

void Platform::setSound(ISound* s)
{
    g_sound = s;
}
void Platform::setApplicationSound(ISound* s)
{
    // The pointer is borrowed, so it must be cleared before the object dies, or sound() would
    // return a dangling reference.
    g_applicationSound = s;
}
void Platform::setClock(IClock* c)
{
    g_clock = c;
}
void Platform::setTimeLocale(ITimeLocale* t)
{
    g_timeLocale = t;
}
void Platform::setUrlOpener(IUrlOpener* u)
{
    g_urlOpener = u;
}
void Platform::setHelpViewer(IHelpViewer* h)
{
    g_helpViewer = h;
}
void Platform::setExecutablePath(IExecutablePath* e)
{
    g_executablePath = e;
}
void Platform::setFileDialog(IFileDialog* f)
{
    g_fileDialog = f;
}
void Platform::setMessageBox(IMessageBox* m)
{
    g_messageBox = m;
}
void Platform::setNotification(IDesktopNotification* n)
{
    g_notification = n;
}
void Platform::setApplicationNotification(IDesktopNotification* n)
{
    g_applicationNotification = n;
}
void Platform::setLauncherEntry(ILauncherEntry* l)
{
    g_launcherEntry = l;
}
void Platform::setApplicationLauncherEntry(ILauncherEntry* l)
{
    g_applicationLauncherEntry = l;
}
void Platform::setAnnouncer(IAnnouncer* a)
{
    g_announcer = a;
}
void Platform::setApplicationAnnouncer(IAnnouncer* a)
{
    g_applicationAnnouncer = a;
}

void Platform::setWindowEvents(IWindowEvents* w)
{
    // Callbacks already given to the former object through watchFrame are not carried over.
    g_windowEvents = w;
}
