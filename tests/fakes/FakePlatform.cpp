// SPDX-License-Identifier: MIT
#include "tests/fakes/FakePlatform.h"

#include "app/Program.h"
#include "app/TApplication.h"

// Starts the program on fakes: the platform bundles its services, the application is built on
// them, and PrepareProgram runs last.
FakePlatform::FakePlatform()
    : executablePath(QFile::encodeName(dir.filePath(QStringLiteral("vornic"))))
{}

Services FakePlatform::services()
{
    return Services{sound,      clock,        urlOpener,    helpViewer,
                    fileDialog, messageBox,   notification, launcherEntry,
                    announcer,  windowEvents, termination,  executablePath};
}

FakeProgram::FakeProgram(const std::function<void(FakePlatform&)>& beforeCreate)
{
    // The default argument is an empty function, and calling one would throw.
    if (beforeCreate)
        beforeCreate(platform);
    application = std::make_unique<TApplication>(platform.services());
    PrepareProgram(parts);
}

FakeProgram::~FakeProgram()
{
    // Ends the application while the parts and fakes, destroyed after this body, still exist.
    application.reset();
}
