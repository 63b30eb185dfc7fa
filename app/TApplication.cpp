// SPDX-License-Identifier: MIT
#include "app/TApplication.h"

#include "app/AlarmNotice.h"
#include "platform/IMessageBox.h"
#include "platform/ITerminationRequests.h"
#include "platform/IWindowEvents.h"
#include "platform/SystemServices.h"
#include "settings/EIniFileException.h"
#include "settings/TIniFile.h"
#include "widgets/CaretRest.h"
#include "widgets/FocusContrastStyle.h"
#include "widgets/TForm.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPointer>

#include <cstdio>

TApplication* Application = nullptr;

TApplication::TApplication() : TApplication(std::make_unique<SystemServices>()) {}

TApplication::TApplication(const Services& services) : TApplication(services, nullptr) {}

TApplication::TApplication(std::unique_ptr<SystemServices>&& own)
    : TApplication(own->services(), std::move(own))
{}

TApplication::TApplication(const Services& services, std::unique_ptr<SystemServices>&& own)
    : m_ownServices(std::move(own)), m_services(services),
      m_alarmNotice(std::make_unique<AlarmNotice>(m_services.notification, m_services.launcherEntry,
                                                  m_services.announcer, [this] { Restore(); }))
{
    Application = this;
    // Every caret the keyboard reaches, the help text's too, stops blinking
    // at rest.
    RestEveryCaret();
    m_services.termination.setOnRequest([this](int signal) { EndOnRequest(signal); });
}

QMetaObject::Connection TApplication::onLocaleChanged(QObject* context,
                                                      std::function<void()> handler)
{
    return connect(this, &TApplication::localeChanged, context, std::move(handler));
}

TApplication::~TApplication()
{
    m_services.termination.setOnRequest({});
    DestroyForms();
    // The program ends: what the alarm showed outside the window goes too.
    m_alarmNotice.reset();
    if (Application == this)
        Application = nullptr;
}

LockWait TApplication::SettingsLockWait() const
{
    ITerminationRequests& termination = m_services.termination;
    return {m_endDeadline.value_or(QDeadlineTimer(TIniFile::CommitLockWaitMs)),
            [&termination] { return termination.pending(); }};
}

void TApplication::EndOnRequest(int signal)
{
    if (m_ending)
        return;
    // The program ends promptly whatever holds the settings file's lock.
    if (signal != 0)
        m_endDeadline = QDeadlineTimer(EndSaveMs);
    // The settings are saved as a close saves them, but nobody may be there
    // to answer a box: a failure is told on stderr.
    if (m_mainForm && m_mainForm->OnClose) {
        TCloseAction action = TCloseAction::caHide;
        try {
            m_mainForm->OnClose(m_mainForm, action);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vornic: %s\n", qPrintable(ExceptionMessage(e)));
            std::fflush(stderr);
        }
    }
    // The session manager ends the program itself once all have saved.
    if (signal == 0)
        return;
    m_ending = true;
    m_alarmNotice->withdraw();
    QCoreApplication::exit(128 + signal);
}

void TApplication::Initialize()
{
    // The layout is drawn for these faces; where they are missing take the
    // nearest installed ones of the same kind.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // One style everywhere: the window's sizes are fixed and tight. Focus
    // and the boxes' edges are drawn to be seen, in the palette in force.
    QApplication::setStyle(new FocusContrastStyle(QStringLiteral("Fusion")));
    // The main window's close ends the program, not the last window hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

QString TApplication::InstalledFamily(const QString& family)
{
    // hasFamily() asks fontconfig for aliases on every call; the list of
    // installed families is read once.
    static const QHash<QString, QString> installed = [] {
        QHash<QString, QString> names;
        for (const QString& name : QFontDatabase::families())
            names.insert(name.toLower(), name);
        return names;
    }();
    if (installed.contains(family.toLower()))
        return family;
    for (const QString& substitute : QFont::substitutes(family)) {
        const auto found = installed.constFind(substitute.toLower());
        if (found != installed.constEnd())
            return found.value();
    }
    return family;
}

void TApplication::setTitle(const QString& title)
{
    m_title = title;
    if (m_mainForm)
        m_mainForm->setTaskbarText(title);
}

void TApplication::adopt(TForm* form)
{
    connect(form, &TForm::closeFailed, this, [this](const std::exception& error) {
        // A termination request ended the close's wait for the settings'
        // lock: it saves and ends the program itself, with no box.
        if (!m_services.termination.pending())
            ShowException(error);
    });
    connect(form, &TForm::closed, this, [this, form] {
        if (m_mainForm == form)
            Terminate();
    });
}

void TApplication::setMainForm(TForm* form)
{
    m_mainForm = form;
    form->setTaskbarText(m_title);
}

int TApplication::Run()
{
    if (m_mainForm) {
        if (m_mainForm->StartsMinimized())
            Minimize();
        else
            m_mainForm->show();
        m_services.windowEvents.quietTopLevel(m_mainForm->windowHandle());
        const QPointer<TForm> form = m_mainForm;
        m_services.windowEvents.watchFrame(
            [form] {
                if (form)
                    form->FrameMoved();
            },
            [form](bool grabbing) {
                if (form)
                    form->setWindowManagerGrab(grabbing);
            });
        m_services.windowEvents.watchMinimised([form](bool minimized) {
            if (form)
                form->setMinimizedBySystem(minimized);
        });
    }
    return QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::Minimize()
{
    if (m_mainForm)
        m_mainForm->showMinimized();
}

void TApplication::Restore()
{
    if (!m_mainForm || !m_mainForm->Minimized())
        return;
    m_mainForm->setStartsMinimized(false);
    m_mainForm->showNormal();
    // Qt's own activation is an application's request, which window
    // managers may answer with no more than a mark on the taskbar entry.
    if (!m_services.windowEvents.bringBack(m_mainForm->windowHandle())) {
        m_mainForm->raise();
        m_mainForm->activateWindow();
    }
}

QString TApplication::ExceptionMessage(const std::exception& e)
{
    QString message = QString::fromUtf8(e.what());
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const std::exception& e)
{
    // The box keeps to the path; why the save failed goes to the log.
    const auto* save = dynamic_cast<const EIniFileException*>(&e);
    if (save && !save->reason().empty()) {
        std::fprintf(stderr, "vornic: cannot save %s: %s\n",
                     QFile::encodeName(save->path()).constData(), save->reason().c_str());
        std::fflush(stderr);
    }
    m_services.messageBox.showError(m_mainForm, m_title, ExceptionMessage(e));
}

void TApplication::DestroyForms()
{
    // Top-level windows are owned here. Deleting one may delete others (a
    // menu bar's popups are top-level too), so hold them by guarded pointers.
    QList<QPointer<TForm>> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm*>(w))
            forms << form;
    }
    for (const QPointer<TForm>& form : forms)
        delete form.data();
    m_mainForm = nullptr;
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    // The system announces new regional settings to the application object.
    if (watched == qApp && event->type() == QEvent::LocaleChange)
        Q_EMIT localeChanged();
    return false;
}
