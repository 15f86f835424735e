#include "events.h"

#include <deque>
#include <mutex>

#include "backend.h"
#include "input.h"
#include "sync.h"

namespace {
std::mutex g_postedMutex;
std::deque<PlatformEvent> g_posted;
}  // namespace

void EventsPump(std::vector<PlatformEvent>& out)
{
    ServeMainThreadRequests();
    size_t first = out.size();
    Backend().pumpEvents(out);
    {
        std::lock_guard<std::mutex> lock(g_postedMutex);
        while (!g_posted.empty()) {
            out.push_back(std::move(g_posted.front()));
            g_posted.pop_front();
        }
    }
    for (size_t i = first; i < out.size(); i++) InputFeedEvent(out[i]);
}

void EventsDropInput(int window) { Backend().dropInput(window); }

void EventsPost(const PlatformEvent& event)
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back(event);
}
