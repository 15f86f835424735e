// Whether a script's reference to a missing object of each kind is reported; start-up turns every kind on.
#include "script/missing_object_reports.h"

uint8_t g_reportMissingObject[MISSING_OBJECT_KINDS] = {};
