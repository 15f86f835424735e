#include "core/cursor.h"

// The frame loop's cursor handling takes the request; until it exists there is nothing to ask.
void RequestCursorShow() {}
