// Recording a dialog of another platform file in the headless backend's list. Internal to platform/.
#pragma once
#include "control.h"

// Appends the record with its answer: a choice dialog's the next scripted answer (then marked scripted),
// else `defaultAnswer`. Returns the answer.
int HeadlessRecordDialog(HeadlessDialogRecord record, int defaultAnswer);
