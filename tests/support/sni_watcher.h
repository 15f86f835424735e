// A session bus of the test's own (dbus-daemon --session --nofork --print-address) and a
// StatusNotifierWatcher on it, for the tests of the notification-area icon's item.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DBusConnection;

struct SessionBus {
    int pid = -1;
    std::string address;
    // Starts the daemon and sets DBUS_SESSION_BUS_ADDRESS to it. False without dbus-daemon.
    bool Start();
    void Stop();
    ~SessionBus() { Stop(); }
};

struct SniWatcher {
    DBusConnection* bus = nullptr;
    std::vector<std::string> registered;     // the service names RegisterStatusNotifierItem was called with
    std::vector<std::string> itemSignals;    // members of the item's signals seen (NewIcon, NewToolTip, ...)
    void (*serveItem)() = nullptr;           // serves the item's side while the watcher waits

    // Connects and owns org.kde.StatusNotifierWatcher. False when the bus cannot be had.
    bool Start(const std::string& address);
    void Stop();
    ~SniWatcher() { Stop(); }
    // Serves both sides for about `ms` milliseconds.
    void Serve(int ms);
    bool NameHasOwner(const std::string& name);
    // A string property of the item, "" when it cannot be read.
    std::string StringProperty(const std::string& service, const char* name);
    // IconPixmap's first pixmap: its bytes (ARGB, network order) and size.
    std::vector<uint8_t> IconPixmap(const std::string& service, int* width, int* height);
    // ToolTip's title text.
    std::string ToolTipText(const std::string& service);
    // Calls a method of the item with x and y; true when it answered.
    bool CallItem(const std::string& service, const char* method);
};
