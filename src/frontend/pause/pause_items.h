#pragma once
// The pause menu's widget table: one row per widget of data/pause/pause_items.tsv, in
// static storage. The pages' modules register their callbacks; a callback symbol without
// one runs nothing.
#include <cstdint>
#include <span>

#include "gui/screen_variables.h"

namespace frontend {

enum class PauseHandler : std::uint16_t {
  None,
#define PAUSE_HANDLER(name) name,
#include "frontend/pause_items.inc"
#undef PAUSE_HANDLER
  Count
};

// The widgets this code names; the table source has every one.
enum PauseWidget : std::uint16_t {
  kPauseLayer0 = 0,
  kPauseLayer1 = 1,
  kPauseCommand = 2,
  kPauseLoaded = 3,
  kMainCell = 3001,
  kMainCellText = 3002,
  kMainChoice = 3003,
  kMainBuild = 3004,
  kMainOption5 = 3005,
  kMainCount = 3006,
  kMainLeave = 3007,
  kSummaryEnter = 4001,
  kHeaderFlag = 4002,
  kLogoA = 4003,
  kLogoB = 4004,
  kGoalsA = 4005,
  kGoalsB = 4006,
  kPlaceA = 4007,
  kPlaceB = 4008,
  kPeriodClock = 4009,
  kPeriodName = 4010,
  kPeriodSuffix = 4011,
  kShots1A = 4012,
  kShotsTotalA = 4020,
  kShotsTotalB = 4021,
  kCameraEnter = 4101,
  kCameraCell = 4102,
  kCameraText = 4103,
  kCameraChoice = 4104,
  kCameraDone = 4105,
  kCameraZoom = 4106,
  kOptionsBuild = 4201,
  kOptionsCell = 4202,
  kOptionsCellText = 4203,
  kOptionsChoice = 4204,
  kOptionsBack = 4205,
  kOptionsCount = 4206,
  kRulesEnter = 4401,
  kRulesServer = 4410,
  kRulesBack = 4411,
  kGraphicsEnterFirst = 4501,
  kGraphicsEnterSecond = 4502,
  kGraphicsHalf = 4503,
  kGraphicsNetworked = 4516,
  kGraphicsBack = 4517,
  kSoundEnter = 4601,
  kSoundBack = 4607,
  kReplayEnter = 4701,
  kReplayTransport = 4702,
  kReplayStepWidget = 4703,
  kReplayClipName = 4704,
  kReplayModeShown = 4708,
  kReplayTime = 4717,
  kReplayPanel = 4718,
  kReplayReturn = 4719,
  kLineTeam = 4813,
  kClubTextB = 5101,
  kClubRowB = 5102,
  kClubTextA = 5103,
  kClubRowA = 5104,
  kClubBack = 5105,
  kClubNameA = 5106,
  kClubNameB = 5107,
  kStrategyTeam = 5407,
  kQuitEnter = 7001,
  kQuitQuestion = 7002,
  kQuitYes = 7003,
  kQuitBack = 7004,
  kControllersEnter = 20001,
  kSlotPositionFirst = 20002,
  kSlotUsed = 20008,
  kSlotDevice = 20014,
  kSlotName = 20020,
  kSlotPosition = 20026,
  kControllersDone = 20032,
};

// Commands of widget 2.
inline constexpr std::uint32_t kPauseIdle = 3000, kPauseLoadPages = 3001, kPauseClose = 3002;

// The rows (static storage; the first call builds them; every owned text freed).
std::span<gui::ScreenVariable> PauseItemRows();
void RegisterPauseHandler(PauseHandler handler, gui::ScreenVariable::Callback callback);
bool PauseHandlerBound(PauseHandler handler);
const char* PauseHandlerName(PauseHandler handler);

}  // namespace frontend
