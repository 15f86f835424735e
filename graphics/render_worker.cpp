// The render worker thread. Jobs come with the compositor; until then a worker waits for its start event
// and ends once the quit request is set (shutdown sets it, then signals every start event).
#include "graphics/render_worker.h"

#include "core/startup.h"

void RenderWorkerThreadMain(void* job)
{
    int index = static_cast<RenderJob*>(job)->workerIndex;
    for (;;) {
        EventWait(g_workerStartEvent[index]);
        if (g_quitRequested) return;
        // No job kinds exist yet: acknowledge and report the job done.
        EventSet(g_workerAckEvent[index]);
        EventSet(g_workerDoneEvent[index]);
    }
}
