#pragma once
// The program's qSP host: memory from g_CoreHeap, files through the core file
// layer, no Print, and Random from the core generator in 0..32767 (the handler
// id is not used). Subsystems that bring their own callbacks pass those to
// qSP_setup instead.
#include "core/qsp.h"

namespace core {

qSP_Callbacks CoreQspHost();

}  // namespace core
