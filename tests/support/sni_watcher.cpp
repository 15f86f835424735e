/*
 * Runs a private D-Bus daemon and plays the StatusNotifierWatcher on it, recording the
 * registrations and signals of tray items. SessionBus::Start comes first, since it yields the
 * address SniWatcher::Start connects to. The property readers and CallItem go through CallServing,
 * which alternates between the serveItem callback and the watcher's own connection, so an item
 * served by the same thread can answer while the watcher waits.
 */
#include "tests/support/sni_watcher.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The monotonic clock keeps the deadlines below unaffected by changes of the system time.
long long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";

// libdbus runs this while the watcher's connection is dispatched; ctx is the SniWatcher given to
// dbus_connection_add_filter.
DBusHandlerResult WatcherFilter(DBusConnection* bus, DBusMessage* message, void* ctx)
{
    auto* watcher = static_cast<SniWatcher*>(ctx);
    if (dbus_message_is_method_call(message, WATCHER, "RegisterStatusNotifierItem")) {
        const char* service = nullptr;
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID))
            watcher->registered.push_back(service);
        if (!dbus_message_get_no_reply(message)) {
            DBusMessage* reply = dbus_message_new_method_return(message);
            dbus_connection_send(bus, reply, nullptr);
            dbus_message_unref(reply);
        }
        // Reporting the call as handled keeps libdbus from answering it with an unknown-method
        // error.
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL && dbus_message_has_interface(message, ITEM_INTERFACE))
        watcher->itemSignals.push_back(dbus_message_get_member(message));
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Sends the call and serves both sides until its answer comes (two seconds at most).
DBusMessage* CallServing(SniWatcher& w, DBusMessage* call)
{
    // Takes over the caller's reference to `call` and releases it on both paths. A reply that is
    // returned belongs to the caller, who must unref it.
    DBusPendingCall* pending = nullptr;
    // libdbus can report success and still leave `pending` null when the connection is already
    // closed, hence the second test.
    if (!dbus_connection_send_with_reply(w.bus, call, &pending, 2000) || !pending) {
        dbus_message_unref(call);
        return nullptr;
    }
    dbus_message_unref(call);
    const long long end = NowMs() + 2000;
    // A plain blocking wait would never run serveItem, and an item on this thread could not
    // answer. The 5 ms limit on each read keeps the turns short.
    while (!dbus_pending_call_get_completed(pending) && NowMs() < end) {
        if (w.serveItem) w.serveItem();
        dbus_connection_read_write_dispatch(w.bus, 5);
    }
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    // An error answer, which libdbus also creates itself on a timeout, counts as no answer.
    if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

// On success `value` stands inside the variant and points into the returned reply, so the caller
// reads it first and unrefs the reply afterwards. On null, `value` must not be used.
DBusMessage* GetProperty(SniWatcher& w, const std::string& service, const char* name, DBusMessageIter* value)
{
    DBusMessage* call = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem",
                                                     DBUS_INTERFACE_PROPERTIES, "Get");
    // For a string, dbus_message_append_args wants the address of a char pointer, so the constant
    // needs a local variable.
    const char* interface = ITEM_INTERFACE;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = CallServing(w, call);
    if (!reply) return nullptr;
    DBusMessageIter it;
    if (!dbus_message_iter_init(reply, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) {
        dbus_message_unref(reply);
        return nullptr;
    }
    dbus_message_iter_recurse(&it, value);
    return reply;
}

}  // namespace

bool SessionBus::Start()
{
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon prints its address to standard output, which is made the write end of the pipe
    // here.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // --nofork keeps the daemon our direct child, so `pid` is the process that Stop signals and
    // waits for.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address"), nullptr};
    int spawned = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end open, the read below would never see end of file if the
    // daemon died without printing.
    close(out[1]);
    if (spawned != 0) {
        pid = -1;
        close(out[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // No address means the daemon closed its output early; Stop still has to reap it.
    if (line.empty()) {
        Stop();
        return false;
    }
    address = line;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

void SessionBus::Stop()
{
    // Makes a second Stop harmless, as the destructor calls it again. It also matters for kill,
    // where a pid of -1 or 0 addresses whole sets of processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

bool SniWatcher::Start(const std::string& address)
{
    dbus_threads_init_default();
    // A private connection is not shared with other libdbus users in the process, so Stop may
    // close it.
    bus = dbus_connection_open_private(address.c_str(), nullptr);
    if (!bus) return false;
    // With this setting on, libdbus would end the test process when the daemon goes away.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!dbus_bus_register(bus, nullptr)) {
        Stop();
        return false;
    }
    dbus_connection_add_filter(bus, WatcherFilter, this, nullptr);
    // The daemon delivers broadcast signals only to connections with a matching rule; without it
    // itemSignals would stay empty.
    dbus_bus_add_match(bus, "type='signal',interface='org.kde.StatusNotifierItem'", nullptr);
    // DO_NOT_QUEUE makes the request fail at once if another connection has the name, instead of
    // waiting in line for it.
    if (dbus_bus_request_name(bus, WATCHER, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        Stop();
        return false;
    }
    dbus_connection_flush(bus);
    return true;
}

void SniWatcher::Stop()
{
    if (!bus) return;
    dbus_connection_remove_filter(bus, WatcherFilter, this);
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
}

void SniWatcher::Serve(int ms)
{
    const long long end = NowMs() + ms;
    while (NowMs() < end) {
        if (serveItem) serveItem();
        if (bus) dbus_connection_read_write_dispatch(bus, 5);
    }
}

bool SniWatcher::NameHasOwner(const std::string& name)
{
    // The daemon itself answers this blocking call, so the item need not be served meanwhile.
    return bus && dbus_bus_name_has_owner(bus, name.c_str(), nullptr);
}

std::string SniWatcher::StringProperty(const std::string& service, const char* name)
{
    DBusMessageIter v;
    DBusMessage* reply = GetProperty(*this, service, name, &v);
    if (!reply) return "";
    std::string out;
    if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING) {
        const char* s = nullptr;
        dbus_message_iter_get_basic(&v, &s);
        // The characters belong to the reply, so they are copied before the unref.
        out = s ? s : "";
    }
    dbus_message_unref(reply);
    return out;
}

std::vector<uint8_t> SniWatcher::IconPixmap(const std::string& service, int* width, int* height)
{
    *width = *height = 0;
    DBusMessageIter v, entry, bytes;
    DBusMessage* reply = GetProperty(*this, service, "IconPixmap", &v);
    std::vector<uint8_t> out;
    if (!reply) return out;
    // The property is an array of structs, each with width, height and a byte array; only the
    // first struct is read. If anything else arrives, the size stays 0 by 0 and the result empty.
    if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_ARRAY &&
        dbus_message_iter_get_element_type(&v) == DBUS_TYPE_STRUCT) {
        DBusMessageIter first;
        dbus_message_iter_recurse(&v, &first);
        if (dbus_message_iter_get_arg_type(&first) == DBUS_TYPE_STRUCT) dbus_message_iter_recurse(&first, &entry);
        // `entry` is set only when the array has a first struct, so that is tested again before
        // `entry` is read.
        if (dbus_message_iter_get_arg_type(&first) == DBUS_TYPE_STRUCT &&
            dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_INT32) {
            dbus_int32_t w = 0, h = 0;
            dbus_message_iter_get_basic(&entry, &w);
            dbus_message_iter_next(&entry);
            dbus_message_iter_get_basic(&entry, &h);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &bytes);
            const uint8_t* data = nullptr;
            int n = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &n);
            // Copied because `data` points into the reply. At four bytes per pixel, a 16 by 16
            // icon has 1024 bytes.
            out.assign(data, data + n);
            *width = w;
            *height = h;
        }
    }
    dbus_message_unref(reply);
    return out;
}

std::string SniWatcher::ToolTipText(const std::string& service)
{
    DBusMessageIter v, s;
    DBusMessage* reply = GetProperty(*this, service, "ToolTip", &v);
    if (!reply) return "";
    std::string out;
    if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRUCT) {
        dbus_message_iter_recurse(&v, &s);
        // The struct holds icon name, pixmaps, title and description in that order, so two steps
        // lead to the title.
        dbus_message_iter_next(&s);  // the icon name
        dbus_message_iter_next(&s);  // the pixmaps
        const char* title = nullptr;
        if (dbus_message_iter_get_arg_type(&s) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&s, &title);
        out = title ? title : "";
    }
    dbus_message_unref(reply);
    return out;
}

bool SniWatcher::CallItem(const std::string& service, const char* method)
{
    DBusMessage* call = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", ITEM_INTERFACE, method);
    // Fixed coordinates that a test can look for on the item's side. An error answer from the item
    // gives false, just like no answer.
    dbus_int32_t x = 10, y = 20;
    dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
    DBusMessage* reply = CallServing(*this, call);
    if (!reply) return false;
    dbus_message_unref(reply);
    return true;
}
