#include "events.h"

#include "backend.h"
#include "sync.h"

void EventsPump(std::vector<PlatformEvent>& out)
{
    ServeMainThreadRequests();
    Backend().pumpEvents(out);
}
