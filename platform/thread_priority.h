#pragma once
// Thread priorities. Raising a thread above normal needs privileges a desktop user
// usually lacks, so this is best effort: the first refusal is logged, later ones are not.
namespace platform {

// Raises the calling thread's scheduling priority as far as allowed; false when refused.
bool RaiseCurrentThreadToTimeCritical();

}  // namespace platform
