#pragma once
// The menus of the set-up screens (team selection 4, sides 7, jerseys 67) and of the
// screen after a match (58): rows that each carry one choice. Enter, a click or the pad's first button carries out the
// selected row (FE_ROW_GO); Left and Right, or the pad's, step its choice (FE_ROW_STEP,
// 1 on, 2 back). The last row of each goes on.
namespace frontend {

// Registers the handlers of FE_ROW_GO and FE_ROW_STEP.
void RegisterMenuHandlers();

}  // namespace frontend
