#pragma once
// Thread priorities. Raising a thread above normal needs privileges a desktop user
// usually lacks, so this is best effort: the first refusal is logged, later ones are not.
namespace platform {

// Raises the calling thread's scheduling priority as far as allowed; false when refused.
bool RaiseCurrentThreadToTimeCritical();
// The calling thread's priority, to be handed back to RestoreCurrentThreadPriority;
// false when it cannot be read.
bool GetCurrentThreadPriority(int* priority);
// Puts the calling thread back at a priority read before (best effort).
void RestoreCurrentThreadPriority(int priority);

}  // namespace platform
