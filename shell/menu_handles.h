// The menu handles of the three menu sets.
#pragma once

// Destroys every menu handle of the three menu sets.
void DestroyMenuHandles();
