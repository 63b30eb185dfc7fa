#include "tests/fakes/FakePlatform.h"

#include "about/Unit2.h"
#include "app/Program.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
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
    ReadTimeSettings();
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
}

FakeProgram::FakeProgram(const std::function<void(FakePlatform&)>& beforeCreate)
{
    ResetTimerValues();
    if (beforeCreate)
        beforeCreate(platform);
    ReadTimeSettings();
    application = std::make_unique<TApplication>();
    PrepareProgram();
}

FakeProgram::~FakeProgram()
{
    application.reset();
    Form1 = nullptr;
    HelpForm = nullptr;
    ResetTimerValues();
}

void FakeProgram::ResetTimerValues()
{
    CountSeconds = 1800;
    Running = true;
    AlarmTicks = 0;
}
