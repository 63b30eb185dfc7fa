// SPDX-License-Identifier: MIT
// Program entry: prepares the application object, creates the main window and
// the hidden help window, and runs the message loop.

#include "app/Program.h"
#include "app/TApplication.h"
#include "platform/SessionBusProbe.h"
#include "platform/X11Display.h"

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// What Qt says while it starts, held back: when it cannot reach the display
// its own words point the user at reinstalling, so only ours are printed.
struct StartupMessage
{
    QtMsgType type;
    // The context's strings are Qt's static literals; the context itself
    // cannot be copied.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
bool g_holdingMessages = false;
QList<StartupMessage> g_heldMessages;

// What the environment asked of Qt, and the plugin list Qt is given.
QByteArray g_askedPlatform;
QByteArray g_platform;

// Why the window system did not start, in one line; Qt's own words are
// added only when nothing else explains it.
void reportStartFailure(const QString& text)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (X11Display::IsX11(g_platform) && !X11Display::Opens(display)) {
        std::fprintf(stderr, "vornic: cannot start: cannot open display %s\n", display.constData());
    } else if (!g_askedPlatform.isEmpty()) {
        // Qt's own words list plug-ins and suggest reinstalling; the choice
        // was the user's, so name it.
        std::fprintf(stderr,
                     "vornic: cannot start: the window system \"%s\" set in QT_QPA_PLATFORM "
                     "does not start\n",
                     g_askedPlatform.constData());
    } else {
        for (const StartupMessage& m : g_heldMessages) {
            if (m.category && std::strcmp(m.category, "default") != 0)
                std::fprintf(stderr, "%s: ", m.category);
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        }
        std::fprintf(stderr, "vornic: cannot start: %s\n", qPrintable(text));
    }
    std::fflush(stderr);
}

// A window system that cannot start is fatal inside Qt, which aborts; until
// the window is up, report it plainly and end with exit code 1 instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_holdingMessages) {
            g_heldMessages.append(
                {type, context.file, context.line, context.function, context.category, text});
            return;
        }
        if (g_defaultHandler)
            g_defaultHandler(type, context, text);
        return;
    }
    reportStartFailure(text);
    std::_Exit(1);
}

// Hands the held-back messages of a successful start to Qt's own handler.
void releaseStartupMessages()
{
    g_holdingMessages = false;
    const QList<StartupMessage> held = std::exchange(g_heldMessages, {});
    for (const StartupMessage& m : held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        g_defaultHandler(m.type, context, m.text);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit makes a write fail (EFBIG), as a full disk does, so
    // a save reports it and keeps the file; the signal would end the program
    // mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    // The program reads no command line; Qt would take its own options from
    // it (-platform, -display, -qwindowgeometry, -stylesheet, -reverse). Qt
    // is told its plugin there, so what the environment holds passes
    // unchanged to the programs the user opens from here.
    g_askedPlatform = qgetenv("QT_QPA_PLATFORM");
    g_platform = X11Display::PlatformFor(g_askedPlatform);
    char platformOption[] = "-platform";
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, platformOption, g_platform.data(), nullptr};
    int qtArgc = argc > 0 ? 3 : 0;
    if (X11Display::IsX11(g_platform) && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "vornic: cannot start: no X display%s (DISPLAY is not set)\n",
                     X11Display::WaylandSession() ? ": on Wayland Vornic needs XWayland" : "");
        return 1;
    }
    // The window is small: a plain image upload costs less than shared
    // memory, which waits for the server to finish with each frame.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt's accessibility bridge asks the session bus while the window is
    // made, and waits on the main thread: a bus that never answers would hold
    // the window back for good. Such a bus is left alone for the whole run.
    KeepSessionBusIfItAnswers(std::chrono::milliseconds(500));
    g_holdingMessages = true;
    g_defaultHandler = qInstallMessageHandler(startupMessageHandler);
    try {
        QApplication qtApplication(qtArgc, qtArgv);
        // Some window systems start without a screen (linuxfb without a
        // frame buffer), and Qt aborts at the first window.
        if (!QGuiApplication::primaryScreen()) {
            reportStartFailure(QStringLiteral("no screen"));
            return 1;
        }
        releaseStartupMessages();

        // Made before the application object, so it outlives the windows.
        ProgramParts parts;
        TApplication application;
        PrepareProgram(parts);
        // The window is made and shown before the loop's first turn; from
        // then on a fatal message is Qt's own.
        QTimer::singleShot(0, &qtApplication, [] { qInstallMessageHandler(g_defaultHandler); });
        // The application object deletes both windows as it goes, before Qt's.
        return Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vornic: cannot start: %s\n", e.what());
        return 1;
    }
}
