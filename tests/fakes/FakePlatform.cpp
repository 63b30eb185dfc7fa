#include "tests/fakes/FakePlatform.h"

#include "app/Program.h"
#include "app/TApplication.h"
#include "platform/Platform.h"

FakePlatform::FakePlatform()
{
    executablePath.path = dir.filePath(QStringLiteral("vornic"));
    Platform::setSound(&sound);
    Platform::setClock(&clock);
    Platform::setTimeLocale(&timeLocale);
    Platform::setUrlOpener(&urlOpener);
    Platform::setHelpViewer(&helpViewer);
    Platform::setExecutablePath(&executablePath);
    Platform::setFileDialog(&fileDialog);
    Platform::setMessageBox(&messageBox);
    Platform::setNotification(&notification);
    Platform::setLauncherEntry(&launcherEntry);
    Platform::setAnnouncer(&announcer);
}

FakePlatform::~FakePlatform()
{
    Platform::setSound(nullptr);
    Platform::setClock(nullptr);
    Platform::setTimeLocale(nullptr);
    Platform::setUrlOpener(nullptr);
    Platform::setHelpViewer(nullptr);
    Platform::setExecutablePath(nullptr);
    Platform::setFileDialog(nullptr);
    Platform::setMessageBox(nullptr);
    Platform::setNotification(nullptr);
    Platform::setLauncherEntry(nullptr);
    Platform::setAnnouncer(nullptr);
}

FakeProgram::FakeProgram(const std::function<void(FakePlatform&)>& beforeCreate)
{
    if (beforeCreate)
        beforeCreate(platform);
    application = std::make_unique<TApplication>();
    PrepareProgram();
}

FakeProgram::~FakeProgram()
{
    application.reset();
}
