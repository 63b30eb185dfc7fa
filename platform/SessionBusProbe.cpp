// SPDX-License-Identifier: MIT
#include "platform/SessionBusProbe.h"

#include <QByteArray>
#include <QtGlobal>

#include <dbus/dbus.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

using Clock = std::chrono::steady_clock;

struct Probe
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    SessionBusAnswer answer = SessionBusAnswer::Silent;
};

// One call and its reply within what is left of the time; false when it
// found no answer in time. An error reply is an answer.
bool answered(DBusConnection* bus, DBusMessage* call, Clock::time_point deadline,
              bool* yes = nullptr)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!call || left.count() <= 0) {
        if (call)
            dbus_message_unref(call);
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(bus, call, int(left.count()), &error);
    dbus_message_unref(call);
    const bool timedOut =
        dbus_error_is_set(&error) && (std::strcmp(error.name, DBUS_ERROR_NO_REPLY) == 0 ||
                                      std::strcmp(error.name, DBUS_ERROR_TIMEOUT) == 0);
    dbus_error_free(&error);
    if (reply) {
        if (yes) {
            dbus_bool_t value = FALSE;
            *yes = dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value,
                                         DBUS_TYPE_INVALID) &&
                   value;
        }
        dbus_message_unref(reply);
    }
    return !timedOut;
}

DBusMessage* busCall(const char* method)
{
    return dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                        method);
}

// What Qt's accessibility bridge asks at its start, in its order: that the
// bus knows us, whether the accessibility service runs, and if so whether
// accessibility is on.
SessionBusAnswer ask(const QByteArray& address, Clock::time_point deadline)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.constData(), &error);
    dbus_error_free(&error);
    if (!bus)
        return SessionBusAnswer::None;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    SessionBusAnswer answer = SessionBusAnswer::Silent;
    if (answered(bus, busCall("Hello"), deadline)) {
        const char* service = "org.a11y.Bus";
        DBusMessage* hasOwner = busCall("NameHasOwner");
        if (hasOwner)
            dbus_message_append_args(hasOwner, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
        bool running = false;
        if (answered(bus, hasOwner, deadline, &running)) {
            answer = SessionBusAnswer::Answers;
            if (running) {
                DBusMessage* get = dbus_message_new_method_call(service, "/org/a11y/bus",
                                                                DBUS_INTERFACE_PROPERTIES, "Get");
                const char* interface = "org.a11y.Status";
                const char* property = "IsEnabled";
                if (get)
                    dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                             &property, DBUS_TYPE_INVALID);
                if (!answered(bus, get, deadline))
                    answer = SessionBusAnswer::Silent;
            }
        }
    }
    if (!dbus_connection_get_is_connected(bus) && answer == SessionBusAnswer::Silent)
        answer = SessionBusAnswer::None; // refused us rather than kept silent
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answer;
}

} // namespace

QByteArray SessionBusAddress()
{
    QByteArray address = qgetenv(kAddressVariable);
    if (!address.isEmpty())
        return address;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QByteArray();
    // The folder's bytes as they are: a name not valid in the locale's
    // encoding is still the folder's.
    const QByteArray socket = QByteArray(runtime).append("/bus");
    struct stat st;
    if (::stat(socket.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return QByteArray();
    char* escaped = dbus_address_escape_value(socket.constData());
    if (!escaped)
        return QByteArray();
    QByteArray result = QByteArray("unix:path=").append(escaped);
    dbus_free(escaped);
    return result;
}

SessionBusAnswer ProbeSessionBus(const QByteArray& address, std::chrono::milliseconds limit)
{
    if (address.isEmpty())
        return SessionBusAnswer::None;
    dbus_threads_init_default();
    const Clock::time_point deadline = Clock::now() + limit;
    auto probe = std::make_shared<Probe>();
    // The thread keeps to the same deadline, so it ends soon after it too;
    // only a connect that never returns would keep it, and it holds nothing
    // the rest of the program uses.
    std::thread([probe, address, deadline] {
        const SessionBusAnswer answer = ask(address, deadline);
        const std::lock_guard<std::mutex> lock(probe->mutex);
        probe->answer = answer;
        probe->finished = true;
        probe->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(probe->mutex);
    // A little longer than the thread's own limit: its last call may end
    // just after it.
    probe->done.wait_until(lock, deadline + std::chrono::milliseconds(50),
                           [&] { return probe->finished; });
    return probe->finished ? probe->answer : SessionBusAnswer::Silent;
}

void IgnoreSessionBus()
{
    // An address of no known kind: the bus library gives up on it at once,
    // where an empty one would send it looking elsewhere (the runtime
    // folder, an X11 autolaunch).
    qputenv(kAddressVariable, "disabled:");
}

SessionBusAnswer KeepSessionBusIfItAnswers(std::chrono::milliseconds limit)
{
    const QByteArray address = SessionBusAddress();
    const bool wasSet = qEnvironmentVariableIsSet(kAddressVariable);
    const QByteArray previous = qgetenv(kAddressVariable);
    // Ignored before the probe's thread starts, and given back only once it
    // has ended: a thread still inside the bus library, which may read the
    // environment, never sees it written.
    IgnoreSessionBus();
    const SessionBusAnswer answer = ProbeSessionBus(address, limit);
    if (answer != SessionBusAnswer::Silent) {
        if (wasSet)
            qputenv(kAddressVariable, previous);
        else
            qunsetenv(kAddressVariable);
    }
    return answer;
}
