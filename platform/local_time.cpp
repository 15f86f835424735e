// The local time of day and the wall clock. The headless backend may report a set local time instead,
// which advances with the virtual clock.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "clock.h"
#include "headless/control.h"
#include "platform.h"

namespace {

constexpr char LOCAL_TIME_VARIABLE[] = "ORVANE_HEADLESS_LOCAL_TIME";
constexpr char LOCAL_TIME_FORM[] = "dddd-dd-dd dd:dd:dd.ddd";

std::mutex g_fixedMutex;
std::optional<ClockLocalTime> g_fixedLocalTime;

// The number written at [at, at + count) of `text`; all of it is digits, as the form says.
int DigitsAt(const std::string& text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; i++) value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY-MM-DD HH:MM:SS.mmm" as a local time; nothing when the text has another form or names no real date
// and time.
std::optional<ClockLocalTime> ParseLocalTime(const std::string& text)
{
    if (text.size() != sizeof LOCAL_TIME_FORM - 1) return std::nullopt;
    for (size_t i = 0; i < text.size(); i++) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (LOCAL_TIME_FORM[i] == 'd' ? !digit : text[i] != LOCAL_TIME_FORM[i]) return std::nullopt;
    }
    ClockLocalTime t;
    t.year = DigitsAt(text, 0, 4);
    t.month = DigitsAt(text, 5, 2);
    t.day = DigitsAt(text, 8, 2);
    t.hour = DigitsAt(text, 11, 2);
    t.minute = DigitsAt(text, 14, 2);
    t.second = DigitsAt(text, 17, 2);
    t.milliseconds = DigitsAt(text, 20, 3);
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}};
    if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    t.dayOfWeek = int(weekday{sys_days{date}}.c_encoding());
    return t;
}

// The time fixed for the headless backend: by the control, else by the environment.
std::optional<ClockLocalTime> HeadlessFixedTime()
{
    {
        std::lock_guard<std::mutex> lock(g_fixedMutex);
        if (g_fixedLocalTime) return g_fixedLocalTime;
    }
    const char* text = std::getenv(LOCAL_TIME_VARIABLE);
    return text && *text ? ParseLocalTime(text) : std::nullopt;
}

ClockLocalTime RealLocalTime()
{
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    ClockLocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.dayOfWeek = local.tm_wday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.milliseconds = int(now.tv_nsec / 1000000);
    return t;
}

// The time `ms` milliseconds after `t`, the calendar carried along.
ClockLocalTime Advanced(const ClockLocalTime& t, uint64_t ms)
{
    using namespace std::chrono;
    const sys_days date{year_month_day{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}}};
    const milliseconds since = date.time_since_epoch() + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
                               milliseconds{t.milliseconds} + milliseconds{int64_t(ms)};
    const sys_days newDate = floor<days>(sys_time<milliseconds>{since});
    const year_month_day ymd{newDate};
    int64_t rest = (since - newDate.time_since_epoch()).count();
    ClockLocalTime out;
    out.year = int(ymd.year());
    out.month = int(unsigned(ymd.month()));
    out.day = int(unsigned(ymd.day()));
    out.dayOfWeek = int(weekday{newDate}.c_encoding());
    out.milliseconds = int(rest % 1000);
    rest /= 1000;
    out.second = int(rest % 60);
    rest /= 60;
    out.minute = int(rest % 60);
    out.hour = int(rest / 60);
    return out;
}

}  // namespace

ClockLocalTime ClockLocalNow()
{
    if (PlatformGetBackend() == PLATFORM_HEADLESS)
        if (std::optional<ClockLocalTime> fixed = HeadlessFixedTime()) return Advanced(*fixed, ClockNowMs());
    return RealLocalTime();
}

int64_t ClockWallSeconds()
{
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return int64_t(now.tv_sec);
}

int HeadlessSetLocalTime(const std::string& text)
{
    std::optional<ClockLocalTime> fixed;
    if (!text.empty() && !(fixed = ParseLocalTime(text))) return -1;
    std::lock_guard<std::mutex> lock(g_fixedMutex);
    g_fixedLocalTime = fixed;
    return 0;
}
