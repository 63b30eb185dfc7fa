#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class AlarmNotice;
class IAnnouncer;
class IDesktopNotification;
class ILauncherEntry;
class ISound;
class TForm;

// The application object: title (the taskbar text), help-file name, main
// window, minimise and restore of the whole program, the message loop and the
// standard error box.
class TApplication : public QObject
{
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    void Initialize();

    QString Title() const { return m_title; }
    void setTitle(const QString& title);
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString& helpFile) { m_helpFile = helpFile; }

    TForm* MainForm() const { return m_mainForm; }

    // Makes a window and sets its reference before its creation handler runs;
    // the first window made becomes the main window once that handler is done.
    template <class T> void CreateForm(T*& reference)
    {
        auto* form = new T();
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
    void Restore();

    // The first installed face of a family and its substitutes, so a missing
    // face costs no fallback search in the font system.
    static QString InstalledFamily(const QString& family);

    // The error box: the message with a full stop, under the current title.
    void ShowException(const std::exception& e);
    static QString ExceptionMessage(const std::exception& e);

    // Deletes the windows, as the end of the loop does.
    void DestroyForms();

    // The alarm's notification and the taskbar's progress, for the whole run.
    AlarmNotice& alarmNotice() { return *m_alarmNotice; }

Q_SIGNALS:
    void localeChanged();

private:
    // Shows a window's failed close in the error box; the main window's
    // close ends the loop.
    void adopt(TForm* form);
    void setMainForm(TForm* form);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_title;
    QString m_helpFile;
    TForm* m_mainForm = nullptr;
    // The sound service ends with the application object, before Qt does.
    std::unique_ptr<ISound> m_sound;
    // So are the session-bus and accessibility services; none touches the
    // bus before it is first needed.
    std::unique_ptr<IDesktopNotification> m_notification;
    std::unique_ptr<ILauncherEntry> m_launcherEntry;
    std::unique_ptr<IAnnouncer> m_announcer;
    std::unique_ptr<AlarmNotice> m_alarmNotice;
};

extern TApplication* Application;
