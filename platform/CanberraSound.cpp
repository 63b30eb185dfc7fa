// SPDX-License-Identifier: MIT
#include "platform/CanberraSound.h"

#include <QApplication>
#include <QMetaObject>

#include <canberra.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

// The table holds the library's own signatures (unevaluated: no link to it).
// NOLINTNEXTLINE(bugprone-sizeof-expression): sizeof only makes it compile.
static_assert(sizeof(CanberraSound::Library{&ca_context_create, &ca_context_change_props,
                                            &ca_context_open, &ca_context_play, &ca_context_destroy,
                                            &ca_context_playing, &ca_strerror}) > 0);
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
    bool held = false;       // the caller wants the device kept open
    unsigned letGo = 0;      // times the hold ended: a hold taken again at once still ends one
    bool deviceOpen = false; // the worker has tried to open it and not closed it
    bool beepFails = false;  // since then, a beep failed: the rest go to the fallback
    bool reported = false;
    LibraryLoader load;
    std::function<void()> fallbackBeep;
    Reporter report;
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
    api.playing = reinterpret_cast<decltype(api.playing)>(::dlsym(library, "ca_context_playing"));
    api.strerror = reinterpret_cast<decltype(api.strerror)>(::dlsym(library, "ca_strerror"));
    return api.create && api.changeProps && api.open && api.play && api.destroy && api.playing &&
           api.strerror;
}

#if defined(__SANITIZE_ADDRESS__)
#define VORNIC_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIC_LEAK_CHECKED 1
#endif
#endif

// Under the leak checker the libraries that a backend brought (ALSA and its
// plugins, a sound server's client library) stay loaded to the end. Closing
// the context unloads them, and what they keep for the life of the process
// would then be reported as leaks of an unknown module, which no suppression
// can name. Pinned, it stays reachable from their own data, and a true leak
// in them is still reported under their names.
void keepLoadedLibrariesUnderLeakCheck()
{
#ifdef VORNIC_LEAK_CHECKED
    std::vector<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Outside the walk, which holds the loader's list.
    for (const std::string& name : names) {
        if (void* library = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ::dlclose(library);
    }
#endif
}

// Where ALSA is the library's backend, each sound opens the device anew and a
// missing card is eight lines of ALSA's on stderr. ALSA takes an error
// handler per thread, and this worker is the only thread that opens devices,
// so its messages go nowhere while the rest of the program's stderr stays as
// it is. Nothing is linked for it: only an ALSA the library loaded is asked,
// and asked again after each open, as the library may have loaded it anew.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, va_list) {}

void quietAlsaOnThisThread()
{
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, va_list);
    using SetLocal = Handler (*)(Handler);
    if (auto setLocal = reinterpret_cast<SetLocal>(::dlsym(alsa, "snd_lib_error_set_local")))
        setLocal(&ignoreAlsaMessage);
    ::dlclose(alsa);
}

ca_context* openContext(const CanberraSound::Library& api, int& result)
{
    ca_context* context = nullptr;
    result = api.create(&context);
    if (result != CA_SUCCESS)
        return nullptr;
    api.changeProps(context, CA_PROP_APPLICATION_NAME, "Vornic", CA_PROP_APPLICATION_ID, "vornic",
                    nullptr);
    result = api.open(context);
    if (result != CA_SUCCESS) {
        keepLoadedLibrariesUnderLeakCheck();
        api.destroy(context);
        return nullptr;
    }
    quietAlsaOnThisThread();
    return context;
}

// The ids the worker plays under.
constexpr std::uint32_t kBeepId = 0;
constexpr std::uint32_t kFileId = 1;

void reportOnStderr(const char* reason)
{
    std::fprintf(stderr, "vornic: the beep cannot sound (%s); the X bell rings instead\n", reason);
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

CanberraSound::CanberraSound(LibraryLoader load, std::function<void()> fallbackBeep,
                             Reporter report)
    : m_state(std::make_shared<State>())
{
    m_state->load = std::move(load);
    m_state->fallbackBeep = fallbackBeep ? std::move(fallbackBeep) : &beepOnGuiThread;
    m_state->report = report ? std::move(report) : &reportOnStderr;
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
    {
        std::unique_lock lock(m_state->mutex);
        // It would fail again: no round trip through the worker, which
        // would cost the alarm a wake-up of each thread every second.
        if (m_state->beepFails) {
            lock.unlock();
            m_state->fallbackBeep();
            return;
        }
    }
    post({true, {}});
}

void CanberraSound::HoldDevice(bool hold)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->held == hold)
        return;
    m_state->held = hold;
    if (hold)
        return;
    ++m_state->letGo;
    if (m_state->deviceOpen)
        m_state->wake.notify_one();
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

// The sound thread: the device it holds and what it played on it.
class CanberraSound::Worker
{
public:
    explicit Worker(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    void run();

private:
    using Lock = std::unique_lock<std::mutex>;
    bool released() const { return !m_state->held || m_state->letGo != m_letGoAtOpen; }
    bool stillPlaying() const;
    void closeOnceQuiet(Lock& lock);
    void serve(const Request& request, Lock& lock);
    int play(const Request& request, bool opening);

    std::shared_ptr<State> m_state;
    const Library* m_api = nullptr;
    bool m_loaded = false;
    ca_context* m_context = nullptr;
    bool m_played[2] = {false, false}; // by id, since the device opened
    unsigned m_letGoAtOpen = 0;
    std::chrono::milliseconds m_poll = kPlayingPoll;
};

void CanberraSound::post(Request request)
{
    {
        std::lock_guard lock(m_state->mutex);
        // An alarm that outruns the sound service must not pile up requests.
        if (m_state->queue.size() >= 8)
            return;
        m_state->queue.push_back(std::move(request));
        if (!m_worker.joinable())
            m_worker = std::thread([state = m_state] { Worker(state).run(); });
    }
    m_state->wake.notify_one();
}

void CanberraSound::Worker::run()
{
    // Told apart from the GUI thread in top and the bench's per-thread counts.
    ::pthread_setname_np(::pthread_self(), "vornic sound");
    State& state = *m_state;
    Lock lock(state.mutex);
    for (;;) {
        if (state.deviceOpen && released() && state.queue.empty() && !state.stopping) {
            closeOnceQuiet(lock);
            continue;
        }
        state.wake.wait(lock, [&] {
            return state.stopping || !state.queue.empty() || (state.deviceOpen && released());
        });
        if (state.stopping)
            break;
        if (state.queue.empty())
            continue;
        const Request request = std::move(state.queue.front());
        state.queue.pop_front();
        serve(request, lock);
    }
    // A worker that was let go leaves the library alone: the program may be
    // ending around it.
    if (m_context && !state.abandoned) {
        lock.unlock();
        keepLoadedLibrariesUnderLeakCheck();
        m_api->destroy(m_context);
        lock.lock();
    }
    state.done = true;
    state.ended.notify_all();
}

bool CanberraSound::Worker::stillPlaying() const
{
    for (const std::uint32_t id : {kBeepId, kFileId}) {
        int playing = 0;
        if (m_played[id] && m_api->playing(m_context, id, &playing) == CA_SUCCESS && playing)
            return true;
    }
    return false;
}

// Let go and idle: the device closes once nothing plays, looked at now and
// then; held or closed, the worker sleeps until asked.
void CanberraSound::Worker::closeOnceQuiet(Lock& lock)
{
    State& state = *m_state;
    lock.unlock();
    const bool busy = m_context && stillPlaying();
    if (!busy && m_context) {
        keepLoadedLibrariesUnderLeakCheck();
        m_api->destroy(m_context);
        m_context = nullptr;
    }
    lock.lock();
    if (!busy) {
        state.deviceOpen = false;
        state.beepFails = false;
        m_played[kBeepId] = m_played[kFileId] = false;
        return;
    }
    state.wake.wait_for(lock, m_poll, [&] { return state.stopping || !state.queue.empty(); });
    m_poll = std::min(2 * m_poll, kPlayingPollLongest);
}

void CanberraSound::Worker::serve(const Request& request, Lock& lock)
{
    State& state = *m_state;
    // Asked for before the first beep had failed.
    if (request.beep && state.beepFails) {
        if (state.beepTarget)
            QMetaObject::invokeMethod(state.beepTarget, state.fallbackBeep, Qt::QueuedConnection);
        return;
    }
    const bool opening = !state.deviceOpen;
    if (opening) {
        m_letGoAtOpen = state.letGo;
        m_poll = kPlayingPoll;
    }
    state.deviceOpen = true;
    lock.unlock();
    const int result = play(request, opening);
    const bool failed = result != CA_SUCCESS;
    const char* reason = !m_api ? "libcanberra.so.0 cannot be loaded" : m_api->strerror(result);
    lock.lock();
    // A beep that failed fails again until the device opens anew, as does
    // every sound without a device.
    if ((failed && request.beep) || !m_context)
        state.beepFails = true;
    // The beep itself must run on the GUI thread.
    if (failed && request.beep && state.beepTarget)
        QMetaObject::invokeMethod(state.beepTarget, state.fallbackBeep, Qt::QueuedConnection);
    if (failed && (request.beep || !m_context) && !state.reported) {
        state.reported = true;
        lock.unlock();
        state.report(reason ? reason : "");
        lock.lock();
    }
}

// Outside the lock: the library may take its time.
int CanberraSound::Worker::play(const Request& request, bool opening)
{
    if (!m_loaded) {
        m_loaded = true;
        m_api = m_state->load ? m_state->load() : nullptr;
    }
    int result = CA_ERROR_NOTAVAILABLE;
    if (opening && m_api)
        m_context = openContext(*m_api, result);
    if (m_context && request.beep) {
        result = m_api->play(m_context, kBeepId, CA_PROP_EVENT_ID, "bell",
                             CA_PROP_EVENT_DESCRIPTION, "Vornic alarm", nullptr);
        m_played[kBeepId] = true;
    } else if (m_context) {
        result = m_api->play(m_context, kFileId, CA_PROP_MEDIA_FILENAME,
                             request.fileName.constData(), nullptr);
        m_played[kFileId] = true;
    }
    return result;
}
