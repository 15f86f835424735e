// The start-up probe of whether the working folder can be written.
#pragma once

// Sets g_workFolderReadOnly (core/config.h) when the working folder cannot be written. 0.
int ProbeWorkingDirWritable();
