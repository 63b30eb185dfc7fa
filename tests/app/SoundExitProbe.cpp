// SPDX-License-Identifier: MIT
// The program's start and close around a sound that never ends: the main
// window is made as the program entry makes it, Test plays the WAV file named
// by the first argument, and Close is clicked once the sound thread is inside
// the library's play (the file VORNIC_TEST_PLAYING exists). The settings file
// goes into the folder of the second argument. Exit code 3: the play never
// began.
#include "app/Program.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "platform/SystemServices.h"
#include "widgets/TFileNameEdit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication qtApplication(argc, argv);
    if (argc != 3)
        return 2;
    // The real services, but the settings file in the given folder.
    const SystemServices real;
    Services services = real.services();
    services.executablePath = QByteArray(argv[2]) + "/vornic";
    const QString playing = qEnvironmentVariable("VORNIC_TEST_PLAYING");

    ProgramParts parts;
    TApplication application(services);
    PrepareProgram(parts);
    Form1->findChild<TFileNameEdit*>(QStringLiteral("SetWav"))
        ->setText(QString::fromLocal8Bit(argv[1]));
    Form1->findChild<QPushButton*>(QStringLiteral("Test"))->click();

    const QDeadlineTimer deadline(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (QFileInfo::exists(playing)) {
            poll.stop();
            Form1->findChild<QPushButton*>(QStringLiteral("CloseBut"))->click();
        } else if (deadline.hasExpired()) {
            poll.stop();
            Application->DestroyForms();
            QCoreApplication::exit(3);
        }
    });
    poll.start(10);
    return Application->Run();
}
