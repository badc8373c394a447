#pragma once
// The option screens: the options hub (screen 10); the display and graphics (screen 14),
// stored only by OK; the rules (screen 11), shown from the
// set-up on entry and stored only by OK; and the sound options (screen 12): seven
// volumes, each a level 0-10 of its channel's step, and their switches, applied to the
// set-up as they change; leaving with Cancel puts the volumes back as they were when the
// screen opened.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kOptionsScreen = 10, kRulesScreen = 11, kSoundScreen = 12, kDisplayScreen = 14;
// The options hub's rows.
inline constexpr int kOptionsRulesRow = 0, kOptionsSoundRow = 1, kOptionsReloadRow = 2, kOptionsDisplayRow = 3,
                     kOptionsControlsRow = 4, kOptionsInitialsRow = 5, kOptionsSaveRow = 6;
// The rules screen's rows: fifteen rules, then OK and Cancel.
inline constexpr int kRuleRows = 15, kRulesOkRow = 15, kRulesCancelRow = 16;
// The sound screen's rows: the seven channels, then Cancel.
inline constexpr int kSoundChannels = 7, kSoundCancelRow = 7;

// The display screen's rows: the device, the resolution and the colour depth, twelve
// graphics settings, automatic detail, OK and Cancel.
inline constexpr int kDisplayDeviceRow = 0, kDisplayModeRow = 1, kDisplayDepthRow = 2, kDisplayFirstGraphicRow = 3,
                     kGraphicRows = 12, kDisplayAutoRow = 15, kDisplayOkRow = 16, kDisplayCancelRow = 17;

// Registers the handlers of the rules (26600, 26617-26619) and of the sound (26700-26706,
// 26708-26714, 26716 and 26717).
void RegisterOptionHandlers();
// Entering screen 11: the stored rules are shown.
void EnterRules(FrontEndManager& manager);
// A row of screen 11 carried out: a rule steps on (round to its first value); OK stores
// the rules and leaves, Cancel leaves.
void RulesRowGo(int row);
// Left or Right on a rule's row: its value one back or on, round at either end.
void RulesRowStep(int row, int delta);
// Entering screen 14: the display set-up and the graphics settings are shown.
void EnterDisplay(FrontEndManager& manager);
// A row of screen 14 carried out: a setting steps on; automatic detail shows its choice;
// OK stores the settings and leaves, Cancel leaves.
void DisplayRowGo(int row);
// Left or Right on a row of screen 14.
void DisplayRowStep(int row, int delta);
// Entering screen 12: the volumes are copied aside and shown.
void EnterSound(FrontEndManager& manager);
// A row of screen 12 carried out (Enter, a click, the pad's first button): a channel's
// switch goes over; Cancel puts the volumes back and leaves.
void SoundRowGo(int row);
// Left or Right on a row of screen 12: the channel's level one down or up (0-10).
void SoundRowStep(int row, int delta);

}  // namespace frontend
