// Program entry: prepares the application object, creates the main window and
// the hidden help window, and runs the message loop.

#include "about/Unit2.h"
#include "app/TApplication.h"
#include "app/Unit1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// A failure to reach the window system is fatal inside Qt and would abort;
// report it plainly and end with exit code 1 instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vornic: cannot start: %s\n", qPrintable(text));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_defaultHandler)
        g_defaultHandler(type, context, text);
}

// The program places its own window and keeps its taskbar text apart from
// its title; Wayland allows neither, so prefer XWayland there.
void choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // another platform plugin reports its own failures
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    choosePlatform();
    if (!displayAvailable()) {
        std::fprintf(stderr, "vornic: cannot start: no X display (DISPLAY is not set)\n");
        return 1;
    }
    g_defaultHandler = qInstallMessageHandler(startupMessageHandler);
    try {
        QApplication qtApplication(argc, argv);
        qInstallMessageHandler(g_defaultHandler);

        TApplication application;
        Application->Initialize();
        Application->setTitle(QStringLiteral("vornic"));
        Application->setHelpFile(QStringLiteral("vornic.chm"));
        Application->CreateForm(Form1);
        Application->CreateForm(HelpForm);
        // The application object deletes both windows as it goes, before Qt's.
        return Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vornic: cannot start: %s\n", e.what());
        return 1;
    }
}
