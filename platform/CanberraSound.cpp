// SPDX-License-Identifier: MIT
#include "platform/CanberraSound.h"

#include <QApplication>
#include <QMetaObject>

#include <canberra.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <type_traits>

// The table holds the library's own signatures (unevaluated: no link to it).
static_assert(sizeof(CanberraSound::Library{&ca_context_create, &ca_context_change_props,
                                            &ca_context_open, &ca_context_play,
                                            &ca_context_destroy}) > 0);
// A worker left behind at exit may still read the table after static destruction.
static_assert(std::is_trivially_destructible_v<CanberraSound::Library>);

struct CanberraSound::State
{
    std::mutex mutex;
    std::condition_variable wake;  // a request, or the stop
    std::condition_variable ended; // the worker is done
    std::deque<Request> queue;
    bool stopping = false;
    bool abandoned = false; // the service went without waiting for the worker
    bool done = false;
    LibraryLoader load;
    std::function<void()> fallbackBeep;
    QObject* beepTarget = nullptr; // cleared before the object goes
};

namespace {

// libcanberra and the codecs it brings are loaded on the first sound, not at
// start-up, where they would cost several milliseconds for nothing.
bool loadLibrary(CanberraSound::Library& api)
{
    void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    api.create = reinterpret_cast<decltype(api.create)>(::dlsym(library, "ca_context_create"));
    api.changeProps =
        reinterpret_cast<decltype(api.changeProps)>(::dlsym(library, "ca_context_change_props"));
    api.open = reinterpret_cast<decltype(api.open)>(::dlsym(library, "ca_context_open"));
    api.play = reinterpret_cast<decltype(api.play)>(::dlsym(library, "ca_context_play"));
    api.destroy = reinterpret_cast<decltype(api.destroy)>(::dlsym(library, "ca_context_destroy"));
    return api.create && api.changeProps && api.open && api.play && api.destroy;
}

ca_context* openContext(const CanberraSound::Library& api)
{
    ca_context* context = nullptr;
    if (api.create(&context) != CA_SUCCESS)
        return nullptr;
    api.changeProps(context, CA_PROP_APPLICATION_NAME, "Vornic", CA_PROP_APPLICATION_ID, "vornic",
                    nullptr);
    if (api.open(context) != CA_SUCCESS) {
        api.destroy(context);
        return nullptr;
    }
    return context;
}

void beepOnGuiThread()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

// The worker opens the file later, perhaps after the working folder changed.
QByteArray absoluteName(const QByteArray& name)
{
    if (name.startsWith('/'))
        return name;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return name;
    QByteArray path(cwd);
    std::free(cwd);
    if (!path.endsWith('/'))
        path += '/';
    return path + name;
}

} // namespace

const CanberraSound::Library* CanberraSound::systemLibrary()
{
    static std::once_flag once;
    static Library library;
    static bool loaded = false;
    std::call_once(once, [] { loaded = loadLibrary(library); });
    return loaded ? &library : nullptr;
}

CanberraSound::CanberraSound(LibraryLoader load, std::function<void()> fallbackBeep)
    : m_state(std::make_shared<State>())
{
    m_state->load = std::move(load);
    m_state->fallbackBeep = fallbackBeep ? std::move(fallbackBeep) : &beepOnGuiThread;
    m_state->beepTarget = &m_beepTarget;
}

CanberraSound::~CanberraSound()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->queue.clear();
    m_state->beepTarget = nullptr;
    m_state->wake.notify_all();
    if (!m_worker.joinable())
        return;
    // A worker stuck in a read that never ends must not keep the program
    // from ending; it keeps the shared state alive on its own.
    const bool done = m_state->ended.wait_for(lock, kStopWait, [this] { return m_state->done; });
    m_state->abandoned = !done;
    lock.unlock();
    if (done)
        m_worker.join();
    else
        m_worker.detach();
}

void CanberraSound::MessageBeep()
{
    post({true, {}});
}

void CanberraSound::PlaySoundAsync(const QByteArray& nativeFileName)
{
    // Only regular files are handed on: a FIFO or device would block the
    // reader, and a file that cannot be played is silence anyway.
    if (nativeFileName.isEmpty() || nativeFileName.contains('\0'))
        return;
    struct stat st = {};
    if (::stat(nativeFileName.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(nativeFileName.constData(), R_OK) != 0)
        return;
    post({false, absoluteName(nativeFileName)});
}

void CanberraSound::post(Request request)
{
    {
        std::lock_guard lock(m_state->mutex);
        // An alarm that outruns the sound service must not pile up requests.
        if (m_state->queue.size() >= 8)
            return;
        m_state->queue.push_back(std::move(request));
        if (!m_worker.joinable())
            m_worker = std::thread([state = m_state] { run(state); });
    }
    m_state->wake.notify_one();
}

void CanberraSound::run(const std::shared_ptr<State>& state)
{
    const Library* api = nullptr;
    ca_context* context = nullptr;
    bool tried = false;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        if (state->stopping)
            break;
        const Request request = std::move(state->queue.front());
        state->queue.pop_front();
        lock.unlock();
        if (!tried) {
            tried = true;
            api = state->load ? state->load() : nullptr;
            context = api ? openContext(*api) : nullptr;
        }
        int result = CA_ERROR_NOTAVAILABLE;
        if (context && request.beep) {
            result = api->play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                               "Vornic alarm", nullptr);
        } else if (context) {
            result = api->play(context, 1, CA_PROP_MEDIA_FILENAME, request.fileName.constData(),
                               nullptr);
        }
        lock.lock();
        // The beep itself must run on the GUI thread.
        if (result != CA_SUCCESS && request.beep && state->beepTarget)
            QMetaObject::invokeMethod(state->beepTarget, state->fallbackBeep, Qt::QueuedConnection);
    }
    // A worker that was let go leaves the library alone: the program may be
    // ending around it.
    if (context && !state->abandoned) {
        lock.unlock();
        api->destroy(context);
        lock.lock();
    }
    state->done = true;
    state->ended.notify_all();
}
