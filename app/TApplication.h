// SPDX-License-Identifier: MIT
#pragma once

#include "app/ApplicationShell.h"
#include "platform/Services.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

class AlarmNotice;
class SystemServices;
class TForm;

// The application object: title (the taskbar text), help-file name, main
// window, minimise and restore of the whole program, the message loop and the
// standard error box. It holds the program's services for the whole run and
// hands them to the windows it makes.
class TApplication : public QObject, public ApplicationShell
{
    Q_OBJECT
public:
    // The program's own, real services.
    TApplication();
    // Services owned elsewhere (a test's fakes), which outlive this object.
    explicit TApplication(const Services& services);
    ~TApplication() override;

    const Services& services() const { return m_services; }

    void Initialize();

    QString Title() const override { return m_title; }
    void setTitle(const QString& title) override;
    QString HelpFile() const override { return m_helpFile; }
    void setHelpFile(const QString& helpFile) { m_helpFile = helpFile; }

    TForm* MainForm() const { return m_mainForm; }

    // Makes a window from the arguments and sets its reference before its
    // creation handler runs; the first window made becomes the main window
    // once that handler is done.
    template <class T, class... Args> void CreateForm(T*& reference, Args&&... args)
    {
        auto* form = new T(std::forward<Args>(args)...);
        reference = form;
        adopt(form);
        form->DoCreate();
        if (!m_mainForm)
            setMainForm(form);
    }

    // Shows the main window (or only its taskbar entry) and runs the message
    // loop until Terminate; returns the exit code.
    int Run();
    void Terminate();

    void Minimize();
    // Brings a minimised main window back in its normal state; does nothing
    // when it is not minimised.
    void Restore() override;
    QMetaObject::Connection onLocaleChanged(QObject* context,
                                            std::function<void()> handler) override;
    // A close's save waits as a commit does, the save a termination signal
    // makes at most until EndSaveMs after it; a (further) signal ends either.
    LockWait SettingsLockWait() const override;
    static constexpr int EndSaveMs = 4000;

    // The first installed face of a family and its substitutes, so a missing
    // face costs no fallback search in the font system.
    static QString InstalledFamily(const QString& family);

    // The error box: the message with a full stop, under the current title.
    void ShowException(const std::exception& e);
    static QString ExceptionMessage(const std::exception& e);

    // Deletes the windows, as the end of the loop does.
    void DestroyForms();

    // A request from outside to end (a termination signal, or 0 when the
    // session manager asks to save): saves the settings as a close would,
    // without a box; on a signal withdraws the notification and ends the
    // loop with 128 + the signal's number.
    void EndOnRequest(int signal);

    // The alarm's notification and the taskbar's progress, for the whole run.
    AlarmNotice& alarmNotice() { return *m_alarmNotice; }

Q_SIGNALS:
    void localeChanged();

private:
    explicit TApplication(std::unique_ptr<SystemServices>&& own);
    TApplication(const Services& services, std::unique_ptr<SystemServices>&& own);

    // Shows a window's failed close in the error box; the main window's
    // close ends the loop.
    void adopt(TForm* form);
    void setMainForm(TForm* form);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The real services end with the application object, before Qt does.
    std::unique_ptr<SystemServices> m_ownServices;
    const Services m_services;
    QString m_title;
    QString m_helpFile;
    TForm* m_mainForm = nullptr;
    bool m_ending = false;
    // While a termination signal's save runs: its deadline.
    std::optional<QDeadlineTimer> m_endDeadline;
    std::unique_ptr<AlarmNotice> m_alarmNotice;
};

extern TApplication* Application;
