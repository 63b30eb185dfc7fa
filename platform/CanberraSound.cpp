#include "platform/CanberraSound.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <canberra.h>
#include <dlfcn.h>

namespace {

// libcanberra and the codecs it brings are loaded on the first sound, not at
// start-up, where they would cost several milliseconds for nothing.
struct Canberra
{
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    bool load()
    {
        void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        create = reinterpret_cast<decltype(create)>(::dlsym(library, "ca_context_create"));
        changeProps =
            reinterpret_cast<decltype(changeProps)>(::dlsym(library, "ca_context_change_props"));
        open = reinterpret_cast<decltype(open)>(::dlsym(library, "ca_context_open"));
        play = reinterpret_cast<decltype(play)>(::dlsym(library, "ca_context_play"));
        destroy = reinterpret_cast<decltype(destroy)>(::dlsym(library, "ca_context_destroy"));
        return create && changeProps && open && play && destroy;
    }
};

// Worker thread only.
Canberra& canberra()
{
    static Canberra api;
    return api;
}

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
        canberra().destroy(m_context);
    m_context = nullptr;
}

void CanberraSound::play(const Request& request)
{
    if (!m_context && !m_contextFailed) {
        Canberra& api = canberra();
        if (!api.load() || api.create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
        } else {
            api.changeProps(m_context, CA_PROP_APPLICATION_NAME, "Vornic", CA_PROP_APPLICATION_ID,
                            "vornic", nullptr);
            if (api.open(m_context) != CA_SUCCESS) {
                api.destroy(m_context);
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
        result = canberra().play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                 "Vornic alarm", nullptr);
    } else {
        result = canberra().play(m_context, 1, CA_PROP_MEDIA_FILENAME, request.fileName.constData(),
                                 nullptr);
    }
    if (result != CA_SUCCESS && request.beep)
        fallbackBeep();
}
