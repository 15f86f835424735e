// The sdl backend's notification-area icon: a StatusNotifierItem on the session bus. The item owns
// "org.kde.StatusNotifierItem-<pid>-1", serves /StatusNotifierItem and registers with the
// StatusNotifierWatcher, again whenever the watcher's owner changes. Its Activate and ContextMenu calls
// become tray events. Without a session bus (it is never started for us) or a watcher, nothing is shown.
#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "../events.h"
#include "../tray_host.h"

namespace {

// The same text serves as the watcher's bus name and as its interface, so RegisterWithWatcher
// passes WATCHER for both and HandleBusSignal compares it with the name that changed hands.
constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";

// The one icon and its connection, shared by Show, Remove, Serve and the D-Bus handlers. A null
// bus means not connected: Show then connects, while Remove and Serve do nothing. The picture
// outlives a disconnect.
struct Item {
    std::recursive_mutex lock;  // the handlers run inside serve(), which holds it
    DBusConnection* bus = nullptr;
    std::string name;
    TrayPicture picture;
};

// The handlers are registered without user data, so they find the item here, as the three host
// operations do.
Item& TheItem()
{
    static Item item;
    return item;
}

// The session bus's address: the environment's, else the user's bus socket; never one started for us.
std::string BusAddress()
{
    // The address is worked out here because libdbus's own lookup may launch a bus when none is
    // set. A variable that is set but empty counts as unset.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    std::string path = std::string(runtime) + "/bus";
    struct stat st{};
    // Only an existing socket counts: with XDG_RUNTIME_DIR=/run/user/1000 the result is
    // unix:path=/run/user/1000/bus, or "" when no socket is there, and Connect then gives up.
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
    return "unix:path=" + path;
}

// Window and id come from the picture last shown, so the event carries the values that Show was
// given.
void PostTray(const Item& item, int button)
{
    PlatformEvent ev;
    ev.type = EVENT_TRAY;
    ev.window = item.picture.window;
    ev.key = item.picture.id;
    ev.button = button;
    EventsPost(ev);
}

// libdbus takes the address of the value, which for a string is the address of the pointer, hence
// &s.
void AppendString(DBusMessageIter* it, const char* s) { dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &s); }

// a(iiay): one pixmap, ARGB32 in network byte order.
void AppendPixmaps(DBusMessageIter* it, const TrayPicture& p)
{
    DBusMessageIter array, entry, bytes;
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "(iiay)", &array);
    // A picture with no side or too few bytes gives an empty array, which still matches the
    // signature. A side of 16 needs 16 * 16 * 4 = 1024 bytes.
    if (p.side > 0 && p.bgra.size() >= size_t(p.side) * size_t(p.side) * 4) {
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_int32_t side = p.side;
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &side);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &side);
        std::string argb(p.bgra.size(), '\0');
        // Reverses each pixel's four bytes, alpha first: B, G, R, A = 10, 20, 30, 255 is sent as
        // 255, 30, 20, 10.
        for (size_t i = 0; i + 3 < p.bgra.size(); i += 4) {
            argb[i] = char(p.bgra[i + 3]);
            argb[i + 1] = char(p.bgra[i + 2]);
            argb[i + 2] = char(p.bgra[i + 1]);
            argb[i + 3] = char(p.bgra[i]);
        }
        const char* data = argb.data();
        dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
        dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(argb.size()));
        dbus_message_iter_close_container(&entry, &bytes);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(it, &array);
}

// One property as a variant; false for a name the item does not have.
bool AppendProperty(DBusMessageIter* it, const Item& item, const std::string& name)
{
    DBusMessageIter v, s;
    const char* text = nullptr;
    if (name == "Category") text = "ApplicationStatus";
    else if (name == "Id") text = "orvane";
    else if (name == "Title") text = "orvane";
    else if (name == "Status") text = "Active";
    else if (name == "IconName") text = "";
    // The properties with a string value share this branch; the others build their own variant in
    // v, which is closed once at the end.
    if (text) {
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "s", &v);
        AppendString(&v, text);
    } else if (name == "IconPixmap") {
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "a(iiay)", &v);
        AppendPixmaps(&v, item.picture);
    } else if (name == "ToolTip") {
        // The members are icon name, pixmaps, title and description; the tray's tooltip goes in as
        // the title.
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(sa(iiay)ss)", &v);
        dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &s);
        AppendString(&s, "");
        TrayPicture none;
        AppendPixmaps(&s, none);
        AppendString(&s, item.picture.tooltipUtf8.c_str());
        AppendString(&s, "");
        dbus_message_iter_close_container(&v, &s);
    } else if (name == "ItemIsMenu") {
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "b", &v);
        // False tells the host that the item is more than a menu, so a primary click should arrive
        // as Activate.
        dbus_bool_t no = FALSE;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &no);
    } else {
        // Nothing has been opened yet, so the caller's iterator is still whole.
        return false;
    }
    dbus_message_iter_close_container(it, &v);
    return true;
}

// The names GetAll lists. Each must be known to AppendProperty, whose result is not looked at
// there: an unknown name would leave a dictionary entry without its value.
const char* const PROPERTIES[] = {"Category", "Id", "Title", "Status", "IconName", "IconPixmap", "ToolTip",
                                  "ItemIsMenu"};

// Get answers with one variant or an unknown-property error, GetAll with a dictionary of every
// name in PROPERTIES. The caller owns the returned message.
DBusMessage* PropertiesReply(DBusMessage* call, const Item& item)
{
    const char* interface = nullptr;
    const char* property = nullptr;
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter it, dict, entry;
    dbus_message_iter_init_append(reply, &it);
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") &&
        dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                              DBUS_TYPE_INVALID)) {
        if (AppendProperty(&it, item, property)) return reply;
        // The empty reply is dropped, since the error message takes its place.
        dbus_message_unref(reply);
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, property);
    }
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const char* name : PROPERTIES) {
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        AppendString(&entry, name);
        AppendProperty(&entry, item, name);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&it, &dict);
    return reply;
}

// Runs from dispatch inside Serve, so the item's lock is already held. Property calls are answered
// from the current picture; any method of the item's own interface becomes a tray event.
DBusHandlerResult HandleItem(DBusConnection* bus, DBusMessage* call, void*)
{
    Item& item = TheItem();
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") ||
        dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "GetAll")) {
        reply = PropertiesReply(call, item);
    } else if (dbus_message_has_interface(call, ITEM_INTERFACE) &&
               dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        const char* member = dbus_message_get_member(call);
        std::string m = member ? member : "";
        // Members other than Activate and ContextMenu, such as Scroll, post TRAY_MOUSE_OTHER and
        // still get an empty reply, so the caller does not wait for a timeout.
        PostTray(item, m == "Activate" ? TRAY_MOUSE_LEFT_DOWN : m == "ContextMenu" ? TRAY_MOUSE_RIGHT_DOWN
                                                                                   : TRAY_MOUSE_OTHER);
        reply = dbus_message_new_method_return(call);
    } else {
        // Leaves the message to libdbus, which answers an unhandled method call with an error.
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (reply) {
        dbus_connection_send(bus, reply, nullptr);
        // Sending takes a reference of its own, so ours is released here.
        dbus_message_unref(reply);
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Only queues the call and asks for no answer, so a missing watcher holds nothing up;
// HandleBusSignal registers again once one appears.
void RegisterWithWatcher(Item& item)
{
    DBusMessage* call = dbus_message_new_method_call(WATCHER, WATCHER_PATH, WATCHER, "RegisterStatusNotifierItem");
    if (!call) return;
    const char* name = item.name.c_str();
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(item.bus, call, nullptr);
    dbus_message_unref(call);
}

// A new owner of the watcher's name: the item registers again.
DBusHandlerResult HandleBusSignal(DBusConnection*, DBusMessage* message, void*)
{
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
        dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                              DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
        std::string(name) == WATCHER && newOwner && *newOwner)
        RegisterWithWatcher(TheItem());
    // A filter that claimed the signal would keep it from any later handler.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Opens the bus, claims the item's name and installs the handlers. item.bus is set only after the
// bus has accepted us, so a failure leaves the item unconnected and the next Show tries again.
bool Connect(Item& item)
{
    static std::once_flag threads;
    std::call_once(threads, [] { dbus_threads_init_default(); });
    const std::string address = BusAddress();
    if (address.empty()) return false;
    // A private connection is ours to close; libdbus does not allow closing a shared one.
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), nullptr);
    if (!bus) return false;
    // Losing the bus must not end the process; Serve notices the loss and disconnects.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // The bus takes no other request before this registration. On failure the connection is closed
    // before its last reference goes, as libdbus requires of private ones.
    if (!dbus_bus_register(bus, nullptr)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return false;
    }
    item.bus = bus;
    // The process id keeps the names of several running copies apart: process 4321 asks for
    // org.kde.StatusNotifierItem-4321-1.
    item.name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    dbus_bus_request_name(bus, item.name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    static const DBusObjectPathVTable vtable = {nullptr, HandleItem, nullptr, nullptr, nullptr, nullptr};
    dbus_connection_try_register_object_path(bus, ITEM_PATH, &vtable, nullptr, nullptr);
    dbus_connection_add_filter(bus, HandleBusSignal, nullptr, nullptr);
    // The bus sends the filter nothing without this rule, and arg0 narrows it to the watcher's
    // name. With no error argument the call does not wait for a reply.
    dbus_bus_add_match(bus,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                       nullptr);
    return true;
}

// Undoes Connect and does nothing when there is no connection. The flush must precede the close,
// or the queued name release might never be sent; the null bus lets a later Show connect afresh.
void Disconnect(Item& item)
{
    if (!item.bus) return;
    dbus_bus_release_name(item.bus, item.name.c_str(), nullptr);
    dbus_connection_unregister_object_path(item.bus, ITEM_PATH);
    dbus_connection_remove_filter(item.bus, HandleBusSignal, nullptr);
    dbus_connection_flush(item.bus);
    dbus_connection_close(item.bus);
    dbus_connection_unref(item.bus);
    item.bus = nullptr;
}

// These signals carry no data: the host reads the changed property again, so the picture must be
// stored before they are sent.
void EmitSignal(Item& item, const char* member)
{
    DBusMessage* signal = dbus_message_new_signal(ITEM_PATH, ITEM_INTERFACE, member);
    if (!signal) return;
    dbus_connection_send(item.bus, signal, nullptr);
    dbus_message_unref(signal);
}

// Stores the picture, then connects if needed, whether or not this is an update. When already
// connected, only an update tells the host to look again. If connecting fails, the picture is
// kept.
void Show(const TrayPicture& picture, bool update)
{
    Item& item = TheItem();
    std::lock_guard<std::recursive_mutex> lock(item.lock);
    item.picture = picture;
    if (!item.bus) {
        if (!Connect(item)) return;
        // No change signals are needed here, since a host reads the properties of a newly
        // registered item.
        RegisterWithWatcher(item);
    } else if (update) {
        EmitSignal(item, "NewIcon");
        EmitSignal(item, "NewToolTip");
    }
    dbus_connection_flush(item.bus);
}

void Remove()
{
    Item& item = TheItem();
    std::lock_guard<std::recursive_mutex> lock(item.lock);
    Disconnect(item);
}

// Must be called regularly: clicks, property reads and watcher changes are handled only here.
void Serve()
{
    Item& item = TheItem();
    std::lock_guard<std::recursive_mutex> lock(item.lock);
    if (!item.bus) return;
    // The zero timeout keeps this from blocking. False means the connection is lost; the icon then
    // stays away until the next Show.
    if (!dbus_connection_read_write(item.bus, 0)) {
        Disconnect(item);
        return;
    }
    // Each dispatch handles one message, so the loop empties what has been read; HandleItem and
    // HandleBusSignal run within it.
    while (dbus_connection_dispatch(item.bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
}

// Filled by position, so the order must match the members of TrayHostOps.
const TrayHostOps g_sniHost = {Show, Remove, Serve};

}  // namespace

const TrayHostOps* SdlTrayHost() { return &g_sniHost; }
