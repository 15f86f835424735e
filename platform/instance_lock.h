// Named single-instance locks between processes of one user. A lock is an abstract Unix socket whose name
// is built from a prefix, the user id and a hash of the lock's name, so any byte string (Shift-JIS, long
// paths) makes a valid name. The kernel frees the name when the holder ends, also when it is killed. The
// holder listens on the socket, in a thread of its own: a later start that finds the lock taken can send
// it "raise".
//
// ORVANE_INSTANCE_NAMESPACE, when set, is hashed into every name, so that test runs in parallel never
// meet each other's locks (or a copy of the program that a user runs).
#pragma once
#include <string_view>

// Takes the lock `name`. 0 taken (*handle is the lock, above 0), 1 another process holds it, -1 it cannot be
// made. The descriptor is close-on-exec: started programs never inherit a lock.
int InstanceLockAcquire(std::string_view name, int* handle);
// Gives a lock up; 0 is ignored.
void InstanceLockRelease(int handle);

// Sends "raise" to the holder of `name`. 0 sent, -1 nobody holds it or it does not answer.
int InstanceLockSendRaise(std::string_view name);
// 1 when a process of this user said "raise" at the held lock since the last call, else 0. A thread of the
// lock takes the connections as they come and ends the main thread's EventsWait for each "raise"; this call
// only reads what it left.
int InstanceLockTakeRaise(int handle);

// 1 when some process holds `name` (it accepts connections), else 0. Nothing is sent.
int InstanceLockIsHeld(std::string_view name);
