#pragma once
// The steps each screen takes when it is prepared (before its file is read), entered
// (after its objects exist) and left (after it is taken down), one table of them by
// screen number. Screens without a row take only the common steps.
#include <cstdint>

namespace frontend {

class FrontEndManager;

void PrepareScreenSteps(FrontEndManager& manager, std::uint16_t screen);
void EnterScreenSteps(FrontEndManager& manager, std::uint16_t screen);
void LeaveScreenSteps(FrontEndManager& manager, std::uint16_t screen);

}  // namespace frontend
