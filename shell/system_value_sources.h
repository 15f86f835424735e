// The system values the process shell and the graphics layer own, registered with the script machine.
#pragma once

void RegisterSystemValueSources();
