#pragma once
// GameSetup: the one record of game options and game-start state that every
// subsystem reads. The settings file fills it at start-up and writes it back at
// shutdown; the front end and the pause menu edit it; the match reads it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

// Controller number that means "no controller" everywhere.
inline constexpr std::uint32_t kNoController = 19;

// team_side of a controller slot.
inline constexpr std::uint8_t kSideHome = 0;
inline constexpr std::uint8_t kSideAway = 1;
inline constexpr std::uint8_t kSideNone = 255;

// Bits of GameSetup::game_kind.
inline constexpr std::uint16_t kGameKindExhibition = 0x4000;  // default; the front end
inline constexpr std::uint16_t kGameKindSeason = 0x0400;      // league game; short overtime
inline constexpr std::uint16_t kGameKindPlayoffs = 0x0800;    // league game
inline constexpr std::uint16_t kGameKindTournament = 0x1000;  // league game
inline constexpr std::uint16_t kGameKindHeadToHead = 0x0200;
inline constexpr std::uint16_t kGameKindAllStar = 0x2000;
inline constexpr std::uint16_t kGameKindDemo = 0x0100;         // demonstration game (word 0x4100)
inline constexpr std::uint16_t kGameKindDemoBrokenOff = 0x010F; // ORed in when a key ends a demo
// Season length bits (with kGameKindSeason): 14, 26, 52 or 82 games.
inline constexpr std::uint16_t kSeasonGames14 = 0x01;
inline constexpr std::uint16_t kSeasonGames26 = 0x02;
inline constexpr std::uint16_t kSeasonGames52 = 0x04;
inline constexpr std::uint16_t kSeasonGames82 = 0x08;
// Series length bits (with kGameKindPlayoffs or kGameKindTournament): best of 1, 3, 5, 7.
inline constexpr std::uint16_t kSeriesBestOf1 = 0x10;
inline constexpr std::uint16_t kSeriesBestOf3 = 0x20;
inline constexpr std::uint16_t kSeriesBestOf5 = 0x40;
inline constexpr std::uint16_t kSeriesBestOf7 = 0x80;

// Volume factors: a stored volume is always the level (0 to 10) times its channel factor.
inline constexpr std::uint16_t kFeFxFactor = 3277;
inline constexpr std::uint16_t kFeMusicFactor = 3932;
inline constexpr std::uint16_t kArenaFxFactor = 5898;
inline constexpr std::uint16_t kArenaMusicFactor = 1573;
inline constexpr std::uint16_t kAnnouncerFactor = 1573;
inline constexpr std::uint16_t kColorComFactor = 6553;
inline constexpr std::uint16_t kCrowdFactor = 6553;
inline constexpr int kMaxVolumeLevel = 10;

// One of the ten slots that bind human controllers to teams. Slot k (1 to 10)
// belongs to remote controller number k + 8.
struct ControllerSlot {
  std::uint8_t control_style = 1;
  char name[7] = {};
  std::uint32_t owner_id = 0;             // network player that owns the controller
  std::uint32_t device = kNoController;   // controller number bound to the slot
  char* name_buffer = nullptr;            // text buffer the front end fills with `name`
  std::uint8_t team_side = kSideNone;     // 0 home, 1 away, 255 not playing
};

inline constexpr std::size_t kControllerSlotCount = 10;
inline constexpr std::size_t kRulesBlockSize = 17;

class GameSetup {
 public:
  GameSetup();
  virtual ~GameSetup() = default;
  GameSetup(const GameSetup&) = delete;
  GameSetup& operator=(const GameSetup&) = delete;

  // The rules block: seventeen bytes that travel together to network clients.
  std::uint8_t mode_of_play = 1;
  std::uint8_t difficulty = 1;
  std::uint8_t rules_spare1 = 9;
  std::uint8_t period_length = 5;  // minutes
  std::uint8_t offsides = 0;
  std::uint8_t two_line_pass = 0;  // settings key "2line_pass"
  std::uint8_t icing = 0;
  std::uint8_t injuries = 0;
  std::uint8_t penalties = 2;
  std::uint8_t fighting = 1;
  std::uint8_t rules_spare2 = 0;
  std::uint8_t penalty_shots = 1;
  std::uint8_t line_change = 0;
  std::uint8_t home_coaching = 1;
  std::uint8_t away_coaching = 1;
  std::uint8_t home_goalie = 1;
  std::uint8_t away_goalie = 1;

  std::uint8_t home_goalie_pulled = 0;
  std::uint8_t away_goalie_pulled = 0;
  std::uint8_t short_overtime = 0;
  std::uint8_t puck_glow = 1;
  std::uint8_t stadium_detail = 0;
  std::uint8_t player_detail = 0;
  std::uint8_t texture_detail = 0;
  std::uint8_t shadow_detail = 0;
  std::uint8_t ice_texture = 0;
  std::uint8_t saved_mode_of_play = 0;
  std::uint8_t saved_period_length = 0;
  // Read by the window thread while the game thread writes it.
  std::atomic<std::uint8_t> gamma_level{5};
  char TCPIP[33] = {};
  std::uint8_t ticker = 0;  // startup option "TICKER" when the record is built
  std::uint8_t fe_entry_state = 3;
  std::uint8_t remote_count = 0;
  std::uint8_t player_labels = 1;
  std::uint16_t game_kind = kGameKindExhibition;
  std::uint8_t sim_running = 0;
  std::uint8_t air = 1;
  std::uint8_t passing_arrows = 1;
  std::uint8_t passing_target = 1;
  std::uint8_t shot_radar = 1;
  std::uint8_t puck_lumitrail = 1;
  std::uint8_t away_team = 0;
  std::uint8_t home_team = 0;
  std::uint8_t away_jersey = 1;
  std::uint8_t home_jersey = 0;
  std::uint32_t camera = 0;  // camera style 0 to 9
  std::uint8_t chase_zoom = 128;
  std::uint8_t default_zoom = 128;
  std::uint8_t overhead_zoom = 128;
  std::uint8_t rafter_zoom = 128;
  std::uint8_t broadcase_zoom = 128;
  std::uint8_t press_zoom = 128;
  std::uint32_t timing_mask = 0xFFFFFFFFu;
  std::uint16_t fe_fx_volume = kMaxVolumeLevel * kFeFxFactor;
  std::uint16_t fe_music_volume = kMaxVolumeLevel * kFeMusicFactor;
  std::uint16_t arena_fx_volume = kMaxVolumeLevel * kArenaFxFactor;
  std::uint16_t arena_music_volume = kMaxVolumeLevel * kArenaMusicFactor;
  std::uint16_t announcer_volume = kMaxVolumeLevel * kAnnouncerFactor;
  std::uint16_t color_com_volume = kMaxVolumeLevel * kColorComFactor;
  std::uint16_t crowd_volume = kMaxVolumeLevel * kCrowdFactor;
  std::uint8_t color_com_on = 1;
  std::uint8_t announcer_on = 1;
  std::uint8_t fe_music_on = 1;
  std::uint8_t fe_fx_on = 1;
  std::uint8_t arena_music_on = 1;
  std::uint8_t arena_fx_on = 1;
  std::uint8_t crowd_on = 1;
  std::uint8_t stereo = 2;
  // 1: the next sound-set load mixes in software (a diagnostic renderer). Not
  // part of the settings image below, which keeps its layout.
  std::uint8_t soft_mixer = 0;
  // Index 0 is slot 1.
  std::array<ControllerSlot, kControllerSlotCount> controller_slots{};
  std::uint8_t language = 0;  // 0 to 3

  // Read by the presentation: intro flag from startup option "INTROMOVIE" when the
  // record is built, idle flag cleared. Neither is saved nor in the rules block.
  std::uint8_t intro_flag = 0;
  std::uint8_t idle_flag = 0;
};

// The process-wide record, created with the game subsystems.
extern GameSetup* g_GameSetup;

// Writes and reads the 17-byte rules block, mode_of_play first, away_goalie last.
void PackRulesBlock(const GameSetup& setup, std::span<std::uint8_t, kRulesBlockSize> out);
void UnpackRulesBlock(std::span<const std::uint8_t, kRulesBlockSize> in, GameSetup& setup);

// The settings image: the record as 95 little-endian 32-bit words, laid out as the
// record lies in a 32-bit build. Word 0 is the class header, the fields follow in
// declared order at their natural alignment (padding zero), the ten controller slots
// from byte 124, `language` at byte 364; the record ends at byte 368 and the words
// past it are zero. Pointers (the class header, each slot's name_buffer) are written
// as 0, so no address reaches a file. The presentation flags outside the record are
// not part of it.
inline constexpr std::size_t kSettingsImageWords = 95;
inline constexpr std::size_t kSettingsImageRecordBytes = 368;
void WriteSettingsImage(const GameSetup& setup, std::span<std::int32_t, kSettingsImageWords> words);
// Reads an image back into the record: every field of the image, TCPIP cut to 32
// characters and each slot's name to 6; pointers, the class header and the
// presentation flags stay as they are.
void ReadSettingsImage(std::span<const std::int32_t, kSettingsImageWords> words, GameSetup& setup);

}  // namespace core
