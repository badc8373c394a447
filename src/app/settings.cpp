/*
 * Carries the game's options between a text file, the GameSetup record, the startup options, the
 * renderer and the controllers. PrepareSettingsFile finds or creates the file;
 * RegisterSettingsKeys then turns the keys into scripter commands and runs the file through a
 * filter, and number values are checked before they are stored. Saving goes the other way: the
 * writers fill the in-memory IniFile and Commit stores it. The functions share that IniFile, the
 * installed services, the automatic-detail flag and the list of key names, which is empty until
 * the first registration.
 */
#include "app/settings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"
#include "platform/small_file.h"

namespace app {

namespace fs = std::filesystem;
using core::GameSetup;

// Shared by loading, saving and the controller maps. Its path comes from Locate in
// PrepareSettingsFile; while the path is empty, SaveSettings fails and WriteDefaultSettings writes
// nothing.
IniFile g_SettingsFile;

namespace {

// Any service may be null, so each use tests it first. Without a renderer a handler still stores
// its value, and without a display or a controller store SaveSettings leaves their sections alone.
SettingsServices g_services;
// Raised by WriteDefaultSettings and lowered by FinishSettingsRun, so detail is chosen for the
// device once, on the run that follows freshly written defaults.
std::atomic<bool> g_automatic_detail{false};

// ------------------------------------------------------------ key tables

using ByteField = std::uint8_t GameSetup::*;

// Ties a key text to the GameSetup byte it stands for. The member pointer lets the same row write
// a value and look up its default.
struct ByteKey {
  const char* key;
  ByteField field;
};

constexpr ByteKey kRulesKeys[] = {
    {"mode_of_play", &GameSetup::mode_of_play},   {"difficulty", &GameSetup::difficulty},
    {"period_length", &GameSetup::period_length}, {"offsides", &GameSetup::offsides},
    {"2line_pass", &GameSetup::two_line_pass},    {"icing", &GameSetup::icing},
    {"injuries", &GameSetup::injuries},           {"penalties", &GameSetup::penalties},
    {"fighting", &GameSetup::fighting},           {"penalty_shots", &GameSetup::penalty_shots},
    {"line_change", &GameSetup::line_change},     {"away_coaching", &GameSetup::away_coaching},
    {"home_coaching", &GameSetup::home_coaching}, {"away_goalie", &GameSetup::away_goalie},
    {"home_goalie", &GameSetup::home_goalie},
};

// "Graphics" in the order the writer writes it ("gamma_level" last, apart).
constexpr ByteKey kGraphicsKeys[] = {
    {"texture_detail", &GameSetup::texture_detail}, {"shadow_detail", &GameSetup::shadow_detail},
    {"stadium_detail", &GameSetup::stadium_detail}, {"ice_texture", &GameSetup::ice_texture},
    {"puck_glow", &GameSetup::puck_glow},           {"puck_lumitrail", &GameSetup::puck_lumitrail},
    {"player_labels", &GameSetup::player_labels},   {"passing_arrows", &GameSetup::passing_arrows},
    {"passing_target", &GameSetup::passing_target}, {"player_detail", &GameSetup::player_detail},
    {"shot_radar", &GameSetup::shot_radar},         {"air", &GameSetup::air},
};

// Respelling a key here, "broadcase_zoom" included, makes the filter reject it in files already
// saved, and without the same change in kLimitRows its range check is lost.
constexpr ByteKey kZoomKeys[] = {
    {"default_zoom", &GameSetup::default_zoom},     {"chase_zoom", &GameSetup::chase_zoom},
    {"overhead_zoom", &GameSetup::overhead_zoom},   {"rafter_zoom", &GameSetup::rafter_zoom},
    {"broadcase_zoom", &GameSetup::broadcase_zoom}, {"press_zoom", &GameSetup::press_zoom},
};

// The file holds a level of 0 to 10 while the record holds that level times the factor. `on` is
// not saved, because the handler derives it from the volume. The factor is a divisor in the writer
// and in DefaultOf, so it must not be zero.
struct SoundKey {
  const char* key;
  std::uint16_t GameSetup::*volume;
  std::uint8_t GameSetup::*on;
  std::uint16_t factor;
};

constexpr SoundKey kSoundKeys[] = {
    {"announcer", &GameSetup::announcer_volume, &GameSetup::announcer_on, core::kAnnouncerFactor},
    {"fe_music", &GameSetup::fe_music_volume, &GameSetup::fe_music_on, core::kFeMusicFactor},
    {"fe_fx", &GameSetup::fe_fx_volume, &GameSetup::fe_fx_on, core::kFeFxFactor},
    {"crowd", &GameSetup::crowd_volume, &GameSetup::crowd_on, core::kCrowdFactor},
    {"arena_music", &GameSetup::arena_music_volume, &GameSetup::arena_music_on, core::kArenaMusicFactor},
    {"arena_fx", &GameSetup::arena_fx_volume, &GameSetup::arena_fx_on, core::kArenaFxFactor},
    {"color_com", &GameSetup::color_com_volume, &GameSetup::color_com_on, core::kColorComFactor},
};

// The six startup options of "Network".
constexpr std::pair<const char*, std::uint16_t> kNetworkKeys[] = {
    {"NETTYPE", core::kOptNetType},         {"PROTOCOL", core::kOptProtocol},
    {"LPLAYERS", core::kOptLocalPlayers},   {"RPLAYERS", core::kOptRemotePlayers},
    {"TICKER", core::kOptTicker},           {"SHOW_DIALOG", core::kOptShowDialog},
};

// The position in this table is the index into KeyMap, both when saving and when loading, so
// reordering the names would move saved keys to other controls. One name too few would leave a
// null pointer at the end for RunOf to read.
constexpr const char* kKeyboardKeys[kKeyMapSize] = {
    "CTRL_UP",      "CTRL_UP_LEFT", "CTRL_LEFT",    "CTRL_DOWN_LEFT", "CTRL_DOWN",    "CTRL_DOWN_RIGHT",
    "CTRL_RIGHT",   "CTRL_UP_RIGHT", "CTRL_BUTTON1", "CTRL_BUTTON2",  "CTRL_BUTTON3", "CTRL_BUTTON4",
    "CTRL_BUTTON5", "CTRL_BUTTON6", "CTRL_BUTTON7", "CTRL_BUTTON8",   "CTRL_BUTTON9", "CTRL_BUTTON10",
    "CTRL_START",   "CTRL_PAUSE",
};

struct JoystickKey {
  const char* key;
  int entry;  // logical button whose map entry the key holds
};
// The order of the rows is only the order of the keys in a run; `entry` says which slot of the
// ButtonMap a key fills. JOY_WRIST=3 therefore sets map[7] to 3.
constexpr JoystickKey kJoystickKeys[] = {
    {"JOY_WRIST", 7}, {"JOY_BODYCHECK", 9}, {"JOY_PASS", 8},       {"JOY_SLAP", 6},  {"JOY_FLIP", 10},
    {"JOY_DROP", 11}, {"JOY_LINECHANGE", 12}, {"JOY_COACH", 13},   {"JOY_PAUSE", 5},
};

// Every head a settings-file line may name besides the startup options.
std::vector<std::string_view> g_key_names;  // static texts only

// The same names by a cheap hash (length, first and last character), so the filter
// finds a head with one or two comparisons. Filled with the list.
constexpr std::size_t kKeySlots = 128;  // a power of two, over twice the names
std::array<std::string_view, kKeySlots> g_key_slots;

// The name must not be empty, since its first and last characters are read. For "air" the sum is 3
// * 31 + 97 * 7 + 114 = 886, and the mask leaves 886 & 127 = 118.
std::size_t KeySlot(std::string_view name) {
  const auto first = static_cast<unsigned char>(name.data()[0]);
  const auto last = static_cast<unsigned char>(name.data()[name.size() - 1]);
  return (name.size() * 31 + first * 7 + last) & (kKeySlots - 1);
}

// Names that collide move on to the next free slot, wrapping from 127 to 0. IsKeyName walks the
// same way and stops at the first empty slot, so the table must keep at least one free or the
// search for an unknown name would not end.
void FillKeySlots() {
  g_key_slots.fill({});
  for (std::string_view name : g_key_names) {
    std::size_t i = KeySlot(name);
    while (!g_key_slots[i].empty()) i = (i + 1) & (kKeySlots - 1);
    g_key_slots[i] = name;
  }
}

// Matches the exact spelling, case included. Before the first registration every slot is empty, so
// the answer is false for any head.
bool IsKeyName(std::string_view head) {
  if (head.empty()) return false;
  for (std::size_t i = KeySlot(head); !g_key_slots[i].empty(); i = (i + 1) & (kKeySlots - 1))
    if (g_key_slots[i] == head) return true;
  return false;
}

std::string Numbered(const char* base, int n) { return base + std::to_string(n); }

// The key names of a table (names, or rows with a name), then any extra names, as a run.
template <typename Table, typename... Extra>
IniFile::KeyRun RunOf(const Table& table, Extra... extra) {
  std::vector<std::string_view> names;
  for (const auto& entry : table) {
    // The row type is sorted out at compile time: plain texts are taken as they are, pairs give
    // `first` and the key structs give `key`. The names keep table order with the extras last, and
    // callers must fill their value arrays in that same order.
    if constexpr (std::is_convertible_v<decltype(entry), std::string_view>)
      names.emplace_back(entry);
    else if constexpr (requires { entry.first; })
      names.emplace_back(entry.first);
    else
      names.emplace_back(entry.key);
  }
  (names.emplace_back(extra), ...);
  return IniFile::KeyRun(std::move(names));
}

// The controller sections' key names as runs, each section written and read in one call.
const IniFile::KeyRun& KeyboardRun() {
  static const IniFile::KeyRun run = RunOf(kKeyboardKeys);
  return run;
}

const IniFile::KeyRun& JoystickRun() {
  static const IniFile::KeyRun run = RunOf(kJoystickKeys);
  return run;
}

std::uint8_t Level(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, core::kMaxVolumeLevel)); }

// Handler messages go through the scripter, so a settings run names the file line
// and keeps to its message limit.
void Report(const std::string& text) {
  if (core::tObjectScripter* scripter = core::StartupScripter())
    scripter->Print(text);
  else
    platform::Log(text);
}

void Queue(DetailCommand kind, int value) {
  if (g_services.render) g_services.render->QueueDetail(kind, value);
}

// ------------------------------------------------------------ writers

void WriteNetwork(IniFile& f) {
  // Built on the first call and kept, as the names do not change. values[i] must belong to name i
  // of the run, since WriteInts gets a bare pointer that carries no length.
  static const IniFile::KeyRun run = RunOf(kNetworkKeys);
  std::array<std::int32_t, std::size(kNetworkKeys)> values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = core::GetStartupOption(1, kNetworkKeys[i].second);
  f.WriteInts("Network", run, values.data());
}

// The sections both writers take from a GameSetup record.
void WriteSetupSections(IniFile& f, GameSetup& setup) {
  static const IniFile::KeyRun graphics = RunOf(kGraphicsKeys, "gamma_level");
  // One slot more than the table, for gamma_level, which the run names last.
  std::array<std::int32_t, std::size(kGraphicsKeys) + 1> graphics_values;
  for (std::size_t i = 0; i < std::size(kGraphicsKeys); ++i) graphics_values[i] = setup.*kGraphicsKeys[i].field;
  graphics_values.back() = setup.gamma_level.load();
  f.WriteInts("Graphics", graphics, graphics_values.data());

  static const IniFile::KeyRun camera = [] {
    std::vector<std::string_view> names{"camera"};
    for (const ByteKey& k : kZoomKeys) names.emplace_back(k.key);
    return IniFile::KeyRun(std::move(names));
  }();
  std::array<std::int32_t, std::size(kZoomKeys) + 1> camera_values;
  camera_values[0] = static_cast<std::int32_t>(setup.camera);
  // The camera style takes slot 0, so each zoom value sits one place after its index in the table.
  for (std::size_t i = 0; i < std::size(kZoomKeys); ++i) camera_values[i + 1] = setup.*kZoomKeys[i].field;
  f.WriteInts("Camera", camera, camera_values.data());

  // This changes the caller's record, not a copy, and has to happen before the Rules values are
  // gathered below.
  if (setup.game_kind & core::kGameKindDemo) {
    // A demonstration game borrowed these two; the user's own values are saved.
    setup.period_length = setup.saved_period_length;
    setup.mode_of_play = setup.saved_mode_of_play;
  }
  static const IniFile::KeyRun rules = RunOf(kRulesKeys);
  std::array<std::int32_t, std::size(kRulesKeys)> rules_values;
  for (std::size_t i = 0; i < rules_values.size(); ++i) rules_values[i] = setup.*kRulesKeys[i].field;
  f.WriteInts("Rules", rules, rules_values.data());

  static const IniFile::KeyRun sound = RunOf(kSoundKeys, "stereo", "soft_mixer");
  std::array<std::int32_t, std::size(kSoundKeys) + 2> sound_values;
  // Undoes the handler's multiplication: a crowd level of 7 is stored as 7 times its factor and
  // divides back to 7. A volume between two levels is rounded down.
  for (std::size_t i = 0; i < std::size(kSoundKeys); ++i)
    sound_values[i] = setup.*kSoundKeys[i].volume / kSoundKeys[i].factor;
  sound_values[std::size(kSoundKeys)] = setup.stereo;
  sound_values.back() = setup.soft_mixer;
  f.WriteInts("Sound", sound, sound_values.data());

  f.WriteInt("Language", "language", setup.language);
}

// True for the sections a settings run passes over: "Video", and "Keyboard" or "Joystick" followed
// by digits only. "Keyboard1" matches, while "Keyboard" and "Keyboard1a" do not. Only the
// section's letters are lowered before the comparison, so the heads given to `starts` must be
// lower case.
bool IsProfileOnlySection(std::string_view section) {
  auto starts = [section](std::string_view head) {
    if (section.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(section[i])) != head[i]) return false;
    return true;
  };
  auto digits_after = [section](std::size_t n) {
    return section.size() > n && std::all_of(section.begin() + static_cast<std::ptrdiff_t>(n), section.end(),
                                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  if (section.size() == 5 && starts("video")) return true;
  if (starts("keyboard") && digits_after(8)) return true;
  if (starts("joystick") && digits_after(8)) return true;
  return false;
}

// The section decides first, so a line under Video or Keyboard0 is skipped whatever its key.
// Elsewhere a line runs when its key is registered, is "console" or names a startup option, and is
// rejected otherwise. The statics carry over from one run to the next, which is possible because
// the skip depends on nothing but the section's text.
core::ScriptLineVerdict FilterSettingsLine(std::string_view section, std::string_view head) {
  // The statements of a section come one after another: its verdict is kept.
  static std::string last_section;
  static bool last_skipped = false;
  static bool known = false;
  if (!known || section != last_section) {
    last_section.assign(section);
    last_skipped = IsProfileOnlySection(section);
    known = true;
  }
  if (last_skipped) return core::ScriptLineVerdict::kSkip;
  if (IsKeyName(head) || head == "console" || core::IsStartupOptionName(head)) return core::ScriptLineVerdict::kRun;
  return core::ScriptLineVerdict::kReject;
}

// ------------------------------------------------------------ allowed values

// The values a settings key may take. Sound levels, "language", "gamma_level" and
// "difficulty" (a harder one plays as the hardest) are
// limited to their range (a number beyond it takes the nearest end); any other key
// takes its default. The ranges are the values the option screens step through.
struct KeyLimits {
  // Both ends are themselves allowed values.
  int low, high;
  bool limit_to_range;
};

struct LimitRow {
  const char* key;
  KeyLimits limits;
};

constexpr KeyLimits kOnOff{0, 1, false};
// Looked up by name, ignoring case, so the order of rows does not matter as long as each name
// appears once. A key added to the registration needs a row here to have its range checked.
constexpr LimitRow kLimitRows[] = {
    {"mode_of_play", {0, 2, false}},   {"difficulty", {0, 2, true}},     {"period_length", {1, 20, false}},
    {"offsides", kOnOff},              {"2line_pass", kOnOff},            {"icing", kOnOff},
    {"injuries", kOnOff},              {"penalties", {0, 6, false}},      {"fighting", kOnOff},
    {"penalty_shots", kOnOff},         {"line_change", {0, 2, false}},    {"away_coaching", kOnOff},
    {"home_coaching", kOnOff},         {"away_goalie", kOnOff},           {"home_goalie", kOnOff},
    {"stadium_detail", {0, 2, false}}, {"texture_detail", {0, 2, false}}, {"shadow_detail", {0, 3, false}},
    {"player_detail", kOnOff},         {"ice_texture", kOnOff},           {"puck_glow", kOnOff},
    {"puck_lumitrail", kOnOff},        {"player_labels", {0, 3, false}},         {"passing_arrows", kOnOff},
    {"passing_target", kOnOff},        {"shot_radar", kOnOff},            {"air", kOnOff},
    {"camera", {0, 9, false}},         {"default_zoom", {0, 255, false}}, {"chase_zoom", {0, 255, false}},
    {"overhead_zoom", {0, 255, false}}, {"rafter_zoom", {0, 255, false}}, {"broadcase_zoom", {0, 255, false}},
    {"press_zoom", {0, 255, false}},   {"announcer", {0, 10, true}},      {"fe_music", {0, 10, true}},
    {"fe_fx", {0, 10, true}},          {"crowd", {0, 10, true}},          {"arena_music", {0, 10, true}},
    {"arena_fx", {0, 10, true}},       {"color_com", {0, 10, true}},      {"stereo", {0, 2, false}},
    {"soft_mixer", kOnOff},            {"language", {0, 3, true}},        {"gamma_level", {0, 10, true}},
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const LimitRow* LimitsOf(std::string_view key) {
  for (const LimitRow& row : kLimitRows)
    if (SameName(row.key, key)) return &row;
  return nullptr;
}

// A key's default: its value in a freshly built record, as the file holds it.
int DefaultOf(std::string_view key) {
  const GameSetup fresh;
  // The list holds bare pointers to first rows, which carry no length, so each table's end is
  // found by comparing the pointer with the table starts.
  for (const ByteKey* table : {std::begin(kRulesKeys), std::begin(kGraphicsKeys), std::begin(kZoomKeys)}) {
    const ByteKey* end = table == std::begin(kRulesKeys)      ? std::end(kRulesKeys)
                         : table == std::begin(kGraphicsKeys) ? std::end(kGraphicsKeys)
                                                              : std::end(kZoomKeys);
    for (const ByteKey* k = table; k != end; ++k)
      if (SameName(k->key, key)) return fresh.*k->field;
  }
  // Converted to the file's level, because the handler that receives this default multiplies by
  // the factor again.
  for (const SoundKey& k : kSoundKeys)
    if (SameName(k.key, key)) return fresh.*k.volume / k.factor;
  if (SameName(key, "camera")) return static_cast<int>(fresh.camera);
  if (SameName(key, "stereo")) return fresh.stereo;
  if (SameName(key, "soft_mixer")) return fresh.soft_mixer;
  if (SameName(key, "language")) return fresh.language;
  if (SameName(key, "gamma_level")) return fresh.gamma_level.load();
  return 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A whole decimal number, or a value name of the scripter ("YES", "CLASSIC" ...).
// Anything else is no number.
std::optional<std::int64_t> ValueOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A sign alone is not a number: no digits are left after it, and the text goes on to the name
  // lookup below.
  std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (at < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // A number too long for 32 bits reads as beyond every range, on its own side.
    const bool negative = text[0] == '-';
    // Ten digits fit 64 bits, so strtoll cannot overflow. "99999999999" has eleven and becomes
    // INT64_MAX at once; "4000000000" has ten, is parsed, and then becomes INT64_MAX for exceeding
    // 32 bits. As both still count as numbers, a key limited to its range can take the nearest
    // end.
    if (text.size() - at > 10) return negative ? INT64_MIN : INT64_MAX;
    const std::int64_t v = std::strtoll(std::string(text).c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return negative ? INT64_MIN : INT64_MAX;
    return v;
  }
  // A value name needs the startup scripter and a variable whose class has an "as_int" method;
  // when one of these is lacking, the text counts as no number.
  core::tObjectScripter* scripter = core::StartupScripter();
  const core::ScriptVariable* var = scripter ? scripter->FindVariable(text) : nullptr;
  core::ScriptMethod* as_int = var ? var->cls->FindMethod("as_int") : nullptr;
  if (!as_int) return std::nullopt;
  return as_int->Invoke(core::ScriptArgs{}, var->value).i;
}

// The value a settings line gives `key`, checked against the key's allowed values. A
// value that is no number, is empty, does not fit a number or lies outside the range
// takes the key's default (or the nearest end, for the keys limited to their range),
// and the run's log says so in one line (the scripter puts the file and line first).
int CheckedValue(const char* key, std::string_view text, bool quiet = false) {
  text = Trim(text);
  const LimitRow* row = LimitsOf(key);
  const std::optional<std::int64_t> v = ValueOf(text);
  if (!row) return v ? static_cast<int>(*v) : 0;
  const KeyLimits& k = row->limits;
  if (v && *v >= k.low && *v <= k.high) return static_cast<int>(*v);
  // gamma_level=15 lies above 0 to 10 and that key is limited to its range, so 10 is used.
  // period_length=25 lies above 1 to 20, but that key is not, so its default is taken. Text that
  // is no number has no nearest end and takes the default for either kind of key.
  const bool nearest = v && k.limit_to_range;
  const int used = nearest ? static_cast<int>(std::clamp<std::int64_t>(*v, k.low, k.high)) : DefaultOf(key);
  if (quiet) return used;
  const char* why = !v ? (text.empty() ? "is empty" : "is not a number") : "is out of range";
  // Only the first 40 characters of the value are quoted, so a long one cannot swell the message.
  Report("Settings: " + std::string(key) + "=" + std::string(text.substr(0, 40)) + " " + why + " (" +
         std::to_string(k.low) + " to " + std::to_string(k.high) + "); using " +
         (nearest ? "the nearest, " : "the default, ") + std::to_string(used));
  return used;
}

// Corrects a startup option after the run, because these options have no CheckedValue handler
// here. It writes and logs only when the value changes: NETTYPE 5 with the limits 0 to 2 becomes
// 2.
void ClampOption(std::uint16_t row, const char* name, int low, int high) {
  int value = core::GetStartupOption(1, row);
  int bounded = std::clamp(value, low, high);
  if (bounded == value) return;
  core::SetStartupOption(1, row, bounded);
  platform::LogF("Settings: %s %d is out of range; using %d", name, value, bounded);
}

// A file the settings run must not take: too large, or binary.
bool IsBrokenSettingsFile(const fs::path& path, std::string& why) {
  std::error_code ec;
  // A path that is missing or names no regular file does not count as broken, so it is neither
  // read nor moved.
  if (!fs::is_regular_file(path, ec)) return false;
  // The size is tested before the read, so an oversized file is not pulled into memory.
  if (fs::file_size(path, ec) > kSettingsFileMaxBytes) {
    why = "larger than 1 MiB";
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !IsUsableSettingsText(bytes, why);
}

// Moves a broken file to the first free name of "<name>.bad", ".bad1", ".bad2" ...
// ".bad999"; it never replaces an older one. When every name is taken the file stays
// where it is and the caller keeps it.
bool MoveAside(const fs::path& path, const std::string& why) {
  constexpr int kMaxBadFiles = 1000;
  std::error_code ec;
  fs::path bad;
  for (int n = 0; n < kMaxBadFiles; ++n) {
    fs::path candidate = path;
    candidate += n == 0 ? std::string(".bad") : ".bad" + std::to_string(n);
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // taken and the rename does not replace it.
    if (!fs::exists(fs::symlink_status(candidate, ec))) {
      bad = candidate;
      break;
    }
  }
  if (bad.empty()) {
    platform::Log("Settings file " + path.string() + " is unusable (" + why + ") and is left as it is: " +
                  path.string() + ".bad to .bad" + std::to_string(kMaxBadFiles - 1) + " all exist");
    return false;
  }
  fs::rename(path, bad, ec);
  if (ec) {
    platform::Log("Settings file " + path.string() + " is unusable (" + why + ") and cannot be moved aside: " +
                  ec.message());
    return false;
  }
  platform::Log("Settings file " + path.string() + " is unusable (" + why + "); moved to " + bad.string() +
                ", defaults written");
  return true;
}

// The test used when an environment brings none of its own. A folder that does not exist is
// refused without a log line; one that fails the probe is logged with the reason.
bool ProbeWritable(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  // Made exclusively and never through a link: a link planted at the probe's name
  // cannot make the probe write into the file it points at.
  std::string why;
  if (platform::ProbeFolderWritable(dir.string(), ".gchice.ini.probe", &why)) return true;
  platform::Log("Settings folder " + dir.string() + " is not used: " + why);
  return false;
}

}  // namespace

// ------------------------------------------------------------ services and flags

void SetSettingsServices(const SettingsServices& services) { g_services = services; }
const SettingsServices& GetSettingsServices() { return g_services; }

void SetAutomaticDetail(bool on) { g_automatic_detail = on; }
bool AutomaticDetail() { return g_automatic_detail; }

// Each joystick starts with button i at position i, so a map that nothing changes leaves the
// buttons where they are.
InMemoryControllerMapStore::InMemoryControllerMapStore() {
  for (ButtonMap& map : joysticks)
    for (int i = 0; i < kButtonMapSize; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (KeyMap& map : keyboards) map.fill(193);  // no key
}

// These accessors answer an index out of range with false or an empty map and drop writes to it,
// so a bad index never reaches the arrays.
bool InMemoryControllerMapStore::JoystickPresent(int index) const {
  return index >= 0 && index < kMaxJoysticks && present[static_cast<std::size_t>(index)];
}
ButtonMap InMemoryControllerMapStore::JoystickMap(int index) const {
  return index >= 0 && index < kMaxJoysticks ? joysticks[static_cast<std::size_t>(index)] : ButtonMap{};
}
void InMemoryControllerMapStore::SetJoystickMap(int index, const ButtonMap& map) {
  if (index >= 0 && index < kMaxJoysticks) joysticks[static_cast<std::size_t>(index)] = map;
}
KeyMap InMemoryControllerMapStore::KeyboardMap(int player) const {
  return player == 0 || player == 1 ? keyboards[static_cast<std::size_t>(player)] : KeyMap{};
}
void InMemoryControllerMapStore::SetKeyboardMap(int player, const KeyMap& map) {
  if (player == 0 || player == 1) keyboards[static_cast<std::size_t>(player)] = map;
}

// ------------------------------------------------------------ direct handlers

void SetGammaLevel(int value, GameSetup& setup) {
  // Clamped here as well as in CheckedValue, because this function can also be called directly.
  int level = std::clamp(value, 0, 10);
  setup.gamma_level = static_cast<std::uint8_t>(level);
  // Until the renderer is ready the level is only stored; a later call, such as the one in
  // LoadGammaLevel, can send it.
  if (g_services.render && g_services.render->RendererReady()) g_services.render->QueueGamma(level);
}

// The record keeps the user's value, but the command depends on the device class. Class 0, also
// assumed without a display service, gets the value itself; classes 1 to 3 get 3 for on and 2 for
// off; other classes get no command. With value 1 and class 2 the record holds 1 and 3 is queued.
void SetPlayerDetail(int value, GameSetup& setup) {
  setup.player_detail = static_cast<std::uint8_t>(value);
  int device_class = g_services.display ? g_services.display->SelectedDeviceClass() : 0;
  if (device_class == 0)
    Queue(DetailCommand::kPlayerDetail, setup.player_detail);
  else if (device_class >= 1 && device_class <= 3)
    Queue(DetailCommand::kPlayerDetail, setup.player_detail ? 3 : 2);
}

// Like the three handlers below, this queues the byte just stored, so the renderer and the saved
// file get the same number. The cast keeps only the low eight bits, so the range has to be checked
// before the call, as CheckedValue does for file lines.
void SetStadiumDetail(int value, GameSetup& setup) {
  setup.stadium_detail = static_cast<std::uint8_t>(value);
  Queue(DetailCommand::kStadiumDetail, setup.stadium_detail);
}

void SetTextureDetail(int value, GameSetup& setup) {
  setup.texture_detail = static_cast<std::uint8_t>(value);
  Queue(DetailCommand::kTextureDetail, setup.texture_detail);
}

void SetShadowDetail(int value, GameSetup& setup) {
  setup.shadow_detail = static_cast<std::uint8_t>(value);
  Queue(DetailCommand::kShadowDetail, setup.shadow_detail);
}

void SetIceTexture(int value, GameSetup& setup) {
  setup.ice_texture = static_cast<std::uint8_t>(value);
  Queue(DetailCommand::kIceTexture, setup.ice_texture);
}

// ------------------------------------------------------------ the settings file

SettingsEnvironment SettingsEnvironment::FromProcess() {
  // An unset variable leaves its field as constructed; ResolveSettingsDirectory passes over one
  // that is empty.
  SettingsEnvironment env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) env.xdg_config_home = xdg;
  if (const char* home = std::getenv("HOME")) env.home = home;
  env.is_writable = ProbeWritable;
  return env;
}

// Tries the program's own folder first, then one below XDG_CONFIG_HOME, then one below .config in
// HOME. A relative XDG_CONFIG_HOME is ignored, and with HOME empty the current folder takes its
// place. The returned folder may not exist, since a failure to create it is logged but not
// reported to the caller.
fs::path ResolveSettingsDirectory(const fs::path& exe_dir, const SettingsEnvironment& env) {
  auto writable = env.is_writable ? env.is_writable : ProbeWritable;
  if (writable(exe_dir)) return exe_dir;

  fs::path config;
  if (!env.xdg_config_home.empty() && fs::path(env.xdg_config_home).is_absolute())
    config = fs::path(env.xdg_config_home) / "glacier";
  else
    config = fs::path(env.home.empty() ? "." : env.home) / ".config" / "glacier";
  std::error_code ec;
  // create_directories returns true only when it made the folder, so an existing one keeps its
  // permissions, while a new one is opened to its owner alone.
  if (fs::create_directories(config, ec)) fs::permissions(config, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) platform::Log("Cannot create the settings directory " + config.string() + ": " + ec.message());
  // Without the folder there is nothing to copy into; the message above names it.
  if (!fs::is_directory(config, ec)) return config;

  // First run from a read-only folder: start from the file that ships there.
  const fs::path shipped = exe_dir / kSettingsFileName;
  const fs::path target = config / kSettingsFileName;
  // Copies only when the target does not exist, so later starts do not overwrite what the user has
  // saved.
  if (!fs::exists(target, ec) && fs::is_regular_file(shipped, ec)) {
    if (fs::copy_file(shipped, target, ec))
      platform::Log("Settings copied from " + shipped.string());
    else
      platform::Log("Cannot copy " + shipped.string() + ": " + ec.message());
  }
  return config;
}

// Has to run before RegisterSettingsKeys, which executes the path located here. The directory is
// set before Locate is called, and the automatic-detail flag is cleared first because
// WriteDefaultSettings at the end may raise it again.
void PrepareSettingsFile(const fs::path& exe_dir, const SettingsEnvironment& env) {
  SetAutomaticDetail(false);
  SetSettingsDirectory(ResolveSettingsDirectory(exe_dir, env));
  int found = g_SettingsFile.Locate(kSettingsFileName);
  platform::Log("Settings file: " + g_SettingsFile.path());
  std::string why;
  if (found && IsBrokenSettingsFile(g_SettingsFile.path(), why)) {
    // If the broken file could not be moved, writing the defaults would overwrite it, so the
    // function ends here and the flag stays down.
    if (!MoveAside(g_SettingsFile.path(), why)) return;
    found = 0;
  }
  if (!found) WriteDefaultSettings();
}

// `why` is set only on failure. A text of exactly the maximum size passes, while a single NUL byte
// anywhere is enough to refuse it.
bool IsUsableSettingsText(std::string_view bytes, std::string& why) {
  if (bytes.size() > kSettingsFileMaxBytes) {
    why = "larger than 1 MiB";
    return false;
  }
  if (bytes.find('\0') != std::string_view::npos) {
    why = "it holds NUL bytes";
    return false;
  }
  return true;
}

// Judges the form alone, not whether the key is known or its value allowed. "[Rules" fails for its
// missing bracket, and "=5" and "icing" fail too, while "icing=" passes and gets its default later
// from CheckedValue.
bool IsReadableSettingsLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line[0] == '#' || line[0] == ';') return true;
  if (line[0] == '[') return line.find(']') != std::string_view::npos;
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && eq > 0 && !Trim(line.substr(0, eq)).empty();
}

namespace {

// The commands hold a pointer to `setup`, so the record must stay alive as long as they can run.
// The handlers also keep key texts and sound rows by address, which is why those have to be
// static.
void RegisterSettingsCommands(core::tObjectScripter* scripter, GameSetup& setup) {
  // The names never change: the filter's list is made by the first registration.
  const bool list_names = g_key_names.empty();
  // The handlers are small and copied straight into the command: no wrapper of their own.
  // Each key takes its value as text, so the check sees what the line says ("banana",
  // "", "99999999999") rather than what a number parser made of it.
  auto add = [&](const char* key, auto apply) {
    if (list_names) g_key_names.emplace_back(key);
    scripter->RegisterCommand(
        key,
        [key, apply](const core::ScriptArgs& a, void* self) {
          apply(CheckedValue(key, a[0].s ? a[0].s : ""), *static_cast<GameSetup*>(self));
        },
        "s", &setup);
  };
  // Makes a handler that only stores a byte, for options that send no command from here;
  // store_and_queue also passes the stored value to the renderer.
  auto store = [](ByteField field) { return [field](int v, GameSetup& g) { g.*field = static_cast<std::uint8_t>(v); }; };
  auto store_and_queue = [](ByteField field, DetailCommand kind) {
    return [field, kind](int v, GameSetup& g) {
      g.*field = static_cast<std::uint8_t>(v);
      Queue(kind, g.*field);
    };
  };

  add("language", [](int v, GameSetup& g) { g.language = static_cast<std::uint8_t>(std::clamp(v, 0, 3)); });
  add("stadium_detail", SetStadiumDetail);
  add("texture_detail", SetTextureDetail);
  add("shadow_detail", SetShadowDetail);
  add("player_detail", SetPlayerDetail);
  add("ice_texture", SetIceTexture);
  add("puck_glow", store_and_queue(&GameSetup::puck_glow, DetailCommand::kPuckGlow));
  add("puck_lumitrail", store_and_queue(&GameSetup::puck_lumitrail, DetailCommand::kPuckTrail));
  add("shot_radar", store(&GameSetup::shot_radar));
  add("player_labels", store_and_queue(&GameSetup::player_labels, DetailCommand::kPlayerLabels));
  add("passing_arrows", store(&GameSetup::passing_arrows));
  add("passing_target", store(&GameSetup::passing_target));
  add("air", store(&GameSetup::air));
  for (const ByteKey& k : kRulesKeys) add(k.key, store(k.field));
  for (const SoundKey& key : kSoundKeys)
    add(key.key, [k = &key](int v, GameSetup& g) {
      // The volume is set first because `on` is read back from it: level 0 gives volume 0 and so
      // turns the sound off.
      g.*k->volume = static_cast<std::uint16_t>(Level(v) * k->factor);
      g.*k->on = g.*k->volume != 0;
    });
  add("stereo", store(&GameSetup::stereo));
  add("soft_mixer", [](int v, GameSetup& g) { g.soft_mixer = static_cast<std::uint8_t>(v); });
  // Later code indexes the camera styles with it: the check keeps it to 0 to 9.
  add("camera", [](int v, GameSetup& g) { g.camera = static_cast<std::uint32_t>(v); });
  for (const ByteKey& k : kZoomKeys) add(k.key, store(k.field));
  add("gamma_level", SetGammaLevel);
  // TCPIP is free text and bypasses CheckedValue, so it is registered apart from `add` and has to
  // be listed by hand for the filter to accept it.
  if (list_names) g_key_names.emplace_back("TCPIP");
  scripter->RegisterCommand(
      "TCPIP", [](const core::ScriptArgs& a, void* self) {
        auto& g = *static_cast<GameSetup*>(self);
        // Longer text is cut to leave room for the terminator, so the field stays a valid C
        // string.
        std::size_t n = std::min(std::strlen(a[0].s), sizeof g.TCPIP - 1);
        std::memcpy(g.TCPIP, a[0].s, n);
        g.TCPIP[n] = '\0';
      }, "s", &setup);
  // Hashed, so the settings filter finds a name without walking them all.
  if (list_names) FillKeySlots();
}

void FinishSettingsRun() {
  // Later code sizes tables and picks roles with these.
  ClampOption(core::kOptNetType, "NETTYPE", 0, 2);
  ClampOption(core::kOptProtocol, "PROTOCOL", 0, 3);
  ClampOption(core::kOptRemotePlayers, "RPLAYERS", 0, 10);

  if (AutomaticDetail()) {
    // Lowered so that a further run does not configure the detail again. This step follows the
    // file's lines, so they cannot overwrite what the display service chooses.
    SetAutomaticDetail(false);
    if (g_services.display) g_services.display->AutoConfigureDetail(g_services.display->SelectedDevice());
  }
}

}  // namespace

// Registration comes first because the filter accepts only listed keys and an accepted line needs
// its command. Without a startup scripter nothing is read and the record keeps its values.
void RegisterSettingsKeys(GameSetup& setup) {
  core::tObjectScripter* scripter = core::StartupScripter();
  if (!scripter) return;
  RegisterSettingsCommands(scripter, setup);
  scripter->ExecuteConfigFile(g_SettingsFile.path(), FilterSettingsLine, kSettingsRunMessages);
  FinishSettingsRun();
}

void RegisterSettingsKeysFromText(GameSetup& setup, std::string_view text) {
  AddSettingsCommands(setup);
  RunSettingsText(text);
}

// Applies the same key test as FilterSettingsLine but knows nothing of sections, so the two
// conditions have to be changed together.
bool IsSettingsKey(std::string_view key) {
  return IsKeyName(key) || key == "console" || core::IsStartupOptionName(key);
}

void AddSettingsCommands(GameSetup& setup) {
  if (core::tObjectScripter* scripter = core::StartupScripter()) RegisterSettingsCommands(scripter, setup);
}

// Needs AddSettingsCommands to have run before: with no names listed, the filter would reject the
// settings keys. The file's name is passed along with the text, although nothing is read from
// disk.
void RunSettingsText(std::string_view text) {
  core::tObjectScripter* scripter = core::StartupScripter();
  if (!scripter) return;
  scripter->ExecuteConfigText(kSettingsFileName, text, FilterSettingsLine, kSettingsRunMessages);
  FinishSettingsRun();
}

// Loads the file before changing it, so that lines the update does not write, such as
// enableOpenGL, start from what is on disk. Without a path, or when the load fails, nothing is
// written and the result is false; otherwise Commit decides.
bool SaveSettings(GameSetup& setup) {
  IniFile& f = g_SettingsFile;
  if (f.path().empty()) {
    platform::Log("Cannot save settings: no settings file");
    return false;
  }
  if (!f.Load()) {
    platform::Log("Cannot save settings to " + f.path() + ": it cannot be read");
    return false;
  }
  UpdateSettingsCopy(setup);
  return f.Commit() == 1;
}

// Changes only the copy in memory; the caller has to commit it. In a demonstration game the record
// itself is altered too, as WriteSetupSections puts the saved rules back into it.
void UpdateSettingsCopy(GameSetup& setup) {
  IniFile& f = g_SettingsFile;
  if (g_services.display) {
    VideoChoice v = g_services.display->VideoValues();
    f.WriteString("Video", "Driver", v.driver);
    f.WriteString("Video", "Device", v.device);
    f.WriteInt("Video", "DeviceID", v.device_id);
    f.WriteInt("Video", "Width", v.width);
    f.WriteInt("Video", "Height", v.height);
    f.WriteInt("Video", "BPP", v.bpp);
  }
  WriteNetwork(f);
  WriteSetupSections(f, setup);
  if (ControllerMapStore* c = g_services.controllers) {
    for (int player = 0; player < 2; ++player) {
      KeyMap keys = c->KeyboardMap(player);
      std::array<std::int32_t, kKeyMapSize> values;
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = keys[i];
      f.WriteInts(Numbered("Keyboard", player), KeyboardRun(), values.data());
    }
    // The count comes from the service, so it is brought within 0 to kMaxJoysticks before it
    // numbers the sections.
    int count = std::clamp(c->JoystickCount(), 0, kMaxJoysticks);
    for (int index = 0; index < count; ++index) {
      ButtonMap map = c->JoystickMap(index);
      std::array<std::int32_t, std::size(kJoystickKeys)> values;
      // Rearranges the map into the order of the key table: value 0 is map[7] for JOY_WRIST, value
      // 1 is map[9] for JOY_BODYCHECK.
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = map[static_cast<std::size_t>(kJoystickKeys[i].entry)];
      f.WriteInts(Numbered("Joystick", index), JoystickRun(), values.data());
    }
  }
}

// The flag goes up before the path is checked, so detail is chosen automatically even where no
// file can be written. No controller sections are written, and without them LoadControllerMaps
// leaves the keyboard maps as they are.
void WriteDefaultSettings() {
  SetAutomaticDetail(true);
  IniFile& f = g_SettingsFile;
  if (f.path().empty()) return;
  f.Clear();
  VideoChoice video;
  f.WriteString("Video", "Driver", "");
  f.WriteString("Video", "Device", "Direct3D");
  f.WriteInt("Video", "DeviceID", video.device_id);
  f.WriteInt("Video", "Width", video.width);
  f.WriteInt("Video", "Height", video.height);
  f.WriteInt("Video", "BPP", video.bpp);
  f.WriteInt("Video", "enableOpenGL", kDefaultEnableOpenGL);
  f.WriteInt("Debug", "console", 1);
  // Startup options are not part of GameSetup, so their current values are written rather than
  // those of a fresh record.
  WriteNetwork(f);
  GameSetup defaults;
  WriteSetupSections(f, defaults);
  f.Commit();
}

// Reads the Keyboard and Joystick sections, which the filter makes a settings run skip. A keyboard
// map is replaced whole or not at all, while a joystick map is changed key by key.
void LoadControllerMaps() {
  ControllerMapStore* c = g_services.controllers;
  if (!c) return;
  IniFile& f = g_SettingsFile;
  for (int player = 0; player < 2; ++player) {
    std::string section = Numbered("Keyboard", player);
    std::int32_t value = 0;
    // CTRL_UP decides for the whole section: without it the other keys of that player are not
    // looked at.
    if (!f.GetInt(section, "CTRL_UP", value)) continue;  // keeps its built-in keys
    std::array<std::int32_t, kKeyMapSize> values{};
    std::array<bool, kKeyMapSize> found;
    f.GetInts(section, KeyboardRun(), values.data(), found.data());
    KeyMap keys{};
    // Only the low byte is kept, so 300 becomes 44.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::uint8_t>(values[i] & 255);
    c->SetKeyboardMap(player, keys);
  }
  int count = std::clamp(c->JoystickCount(), 0, kMaxJoysticks);
  for (int index = 0; index < count; ++index) {
    if (!c->JoystickPresent(index)) continue;
    std::string section = Numbered("Joystick", index);
    // Starts from the map in use, so a key that is missing from the file or holds a bad position
    // leaves its button as it was.
    ButtonMap map = c->JoystickMap(index);
    std::array<std::int32_t, std::size(kJoystickKeys)> values{};
    std::array<bool, std::size(kJoystickKeys)> found;
    f.GetInts(section, JoystickRun(), values.data(), found.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const JoystickKey& k = kJoystickKeys[i];
      const std::int32_t value = values[i];
      if (!found[i]) continue;
      // Tested before the cast below, which would otherwise turn 260 into the plausible position
      // 4.
      if (value < 0 || value >= kButtonMapSize) {
        platform::LogF("Settings: %s %s=%d is not a button position; kept %d", section.c_str(), k.key, value,
                       map[static_cast<std::size_t>(k.entry)]);
        continue;
      }
      map[static_cast<std::size_t>(k.entry)] = static_cast<std::uint8_t>(value);
    }
    c->SetJoystickMap(index, map);
  }
}

// Applies the level a second time, which matters once the renderer is ready, because an earlier
// SetGammaLevel may only have stored it. The text "5" stands unless GetString replaces it.
void LoadGammaLevel(GameSetup& setup) {
  // The settings run has already named a bad value; this second reading is quiet.
  std::string text = "5";
  g_SettingsFile.GetString("Graphics", "gamma_level", text);
  SetGammaLevel(CheckedValue("gamma_level", text, true), setup);
}

}  // namespace app
