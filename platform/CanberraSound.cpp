#include "platform/CanberraSound.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <canberra.h>

namespace {

void fallbackBeep()
{
    // QApplication::beep must run on the GUI thread.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

} // namespace

CanberraSound::CanberraSound() = default;

CanberraSound::~CanberraSound()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CanberraSound::MessageBeep()
{
    post({true, {}});
}

void CanberraSound::PlaySoundAsync(const QString& fileName)
{
    // Only regular files are handed on: a FIFO or device would block the
    // reader, and a file that cannot be played is silence anyway.
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        return;
    post({false, QFile::encodeName(info.absoluteFilePath())});
}

void CanberraSound::post(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        // An alarm that outruns the sound service must not pile up requests.
        if (m_queue.size() >= 8)
            return;
        m_queue.push_back(std::move(request));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void CanberraSound::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        play(request);
    }
    if (m_context)
        ca_context_destroy(m_context);
    m_context = nullptr;
}

void CanberraSound::play(const Request& request)
{
    if (!m_context && !m_contextFailed) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
        } else {
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Vornic",
                                    CA_PROP_APPLICATION_ID, "vornic", nullptr);
            if (ca_context_open(m_context) != CA_SUCCESS) {
                ca_context_destroy(m_context);
                m_context = nullptr;
            }
        }
        m_contextFailed = m_context == nullptr;
    }
    if (!m_context) {
        if (request.beep)
            fallbackBeep();
        return;
    }
    int result = CA_SUCCESS;
    if (request.beep) {
        result = ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                 "Vornic alarm", nullptr);
    } else {
        result = ca_context_play(m_context, 1, CA_PROP_MEDIA_FILENAME, request.fileName.constData(),
                                 nullptr);
    }
    if (result != CA_SUCCESS && request.beep)
        fallbackBeep();
}
