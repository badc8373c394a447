/*
 * Moves the options record to and from two fixed forms, the rules block and the settings image,
 * and fills two startup fields when the record is built. One table of member pointers sets the
 * order of the rules fields for both forms. The image layout is written once, as a template walk
 * that runs with a writer or a reader, so saving and loading follow the same steps. Both
 * directions go through a local byte array, and both abort if the walk ends anywhere but at the
 * declared record size.
 */
#include "core/game_setup.h"

#include <array>
#include <cstdlib>

#include "core/byte_io.h"
#include "core/startup_options.h"

namespace core {

GameSetup* g_GameSetup = nullptr;

GameSetup::GameSetup() {
  // Each option is read once, here, and the cast keeps its low 8 bits. A later ReadSettingsImage
  // replaces ticker, which is part of the image, but not intro_flag.
  ticker = static_cast<std::uint8_t>(GetStartupOption(1, kOptTicker));
  intro_flag = static_cast<std::uint8_t>(GetStartupOption(1, kOptIntroMovie));
}

namespace {

// The block's fields in their wire order.
constexpr std::uint8_t GameSetup::*kRulesFields[kRulesBlockSize] = {
    &GameSetup::mode_of_play,  &GameSetup::difficulty,    &GameSetup::rules_spare1,
    &GameSetup::period_length, &GameSetup::offsides,      &GameSetup::two_line_pass,
    &GameSetup::icing,         &GameSetup::injuries,      &GameSetup::penalties,
    &GameSetup::fighting,      &GameSetup::rules_spare2,  &GameSetup::penalty_shots,
    &GameSetup::line_change,   &GameSetup::home_coaching, &GameSetup::away_coaching,
    &GameSetup::home_goalie,   &GameSetup::away_goalie,
};

}  // namespace

// Byte i is the member that table entry i points to, so byte 3 carries period_length, 5 by
// default. The table must keep all seventeen entries: one left out would become a null member
// pointer, which must not be dereferenced.
void PackRulesBlock(const GameSetup& setup, std::span<std::uint8_t, kRulesBlockSize> out) {
  for (std::size_t i = 0; i < kRulesBlockSize; ++i) out[i] = setup.*kRulesFields[i];
}

void UnpackRulesBlock(std::span<const std::uint8_t, kRulesBlockSize> in, GameSetup& setup) {
  for (std::size_t i = 0; i < kRulesBlockSize; ++i) setup.*kRulesFields[i] = in[i];
}

namespace {

// Walks the settings image field by field in record order, so that the writer and the
// reader share one layout. `Image` is the writer or the reader below; `Setup` is
// GameSetup or const GameSetup to match.
template <class Image, class Setup>
void WalkSettingsImage(Image& image, Setup& g) {
  image.Pointer();  // class header
  // These are bytes 4 to 20 of the image. Reordering the table changes the network block and the
  // saved image together.
  for (auto field : kRulesFields) image.U8(g.*field);
  image.U8(g.home_goalie_pulled);
  image.U8(g.away_goalie_pulled);
  image.U8(g.short_overtime);
  image.U8(g.puck_glow);
  image.U8(g.stadium_detail);
  image.U8(g.player_detail);
  image.U8(g.texture_detail);
  image.U8(g.shadow_detail);
  image.U8(g.ice_texture);
  image.U8(g.saved_mode_of_play);
  image.U8(g.saved_period_length);
  image.Atomic(g.gamma_level);
  image.Text(g.TCPIP);
  image.U8(g.ticker);
  image.U8(g.fe_entry_state);
  image.U8(g.remote_count);
  image.U8(g.player_labels);
  image.U16(g.game_kind);
  image.U8(g.sim_running);
  image.U8(g.air);
  image.U8(g.passing_arrows);
  image.U8(g.passing_target);
  image.U8(g.shot_radar);
  image.U8(g.puck_lumitrail);
  image.U8(g.away_team);
  image.U8(g.home_team);
  image.U8(g.away_jersey);
  image.U8(g.home_jersey);
  // home_jersey ends at byte 81, so U32 pads bytes 82 and 83 and camera starts at 84. The final
  // size check sees only the total: swapping two fields of equal width changes the layout without
  // tripping it.
  image.U32(g.camera);
  image.U8(g.chase_zoom);
  image.U8(g.default_zoom);
  image.U8(g.overhead_zoom);
  image.U8(g.rafter_zoom);
  image.U8(g.broadcase_zoom);
  image.U8(g.press_zoom);
  image.U32(g.timing_mask);
  image.U16(g.fe_fx_volume);
  image.U16(g.fe_music_volume);
  image.U16(g.arena_fx_volume);
  image.U16(g.arena_music_volume);
  image.U16(g.announcer_volume);
  image.U16(g.color_com_volume);
  image.U16(g.crowd_volume);
  image.U8(g.color_com_on);
  image.U8(g.announcer_on);
  image.U8(g.fe_music_on);
  image.U8(g.fe_fx_on);
  image.U8(g.arena_music_on);
  image.U8(g.arena_fx_on);
  image.U8(g.crowd_on);
  image.U8(g.stereo);
  for (auto& slot : g.controller_slots) {
    image.Align(4);  // a slot holds 32-bit words
    image.U8(slot.control_style);
    image.Text(slot.name);
    image.U32(slot.owner_id);
    image.U32(slot.device);
    image.Pointer();  // name_buffer
    image.U8(slot.team_side);
    // Pads the slot's tail: 1 + 7 + 4 + 4 + 4 + 1 = 21 bytes become 24, so ten slots run from byte
    // 124 to 364.
    image.Align(4);
  }
  image.U8(g.language);
  image.Align(4);
}

// Each field lands at its natural alignment, as a 32-bit build lays the record out.
class ImageWriter {
 public:
  explicit ImageWriter(std::span<std::uint8_t> bytes) : out_(bytes) {}
  void U8(std::uint8_t v) { out_.U8(v); }
  void U16(std::uint16_t v) {
    Align(2);
    out_.U16(v);
  }
  void U32(std::uint32_t v) {
    Align(4);
    out_.U32(v);
  }
  void Pointer() { U32(0); }
  // Relaxed order is enough to copy this one byte; it orders nothing else between the threads.
  void Atomic(const std::atomic<std::uint8_t>& v) { out_.U8(v.load(std::memory_order_relaxed)); }
  template <std::size_t N>
  void Text(const char (&text)[N]) {
    out_.Bytes(text, N);
  }
  // At size 82 with n = 4 this adds (4 - 2) % 4 = 2 bytes; the outer modulo turns a full 4 into 0
  // when the size is already aligned.
  void Align(std::size_t n) { out_.Zeros((n - out_.size() % n) % n); }
  std::size_t size() const { return out_.size(); }
  bool overflowed() const { return out_.overflowed(); }

 private:
  ByteWriter out_;
};

class ImageReader {
 public:
  explicit ImageReader(std::span<const std::uint8_t> bytes) : in_(bytes) {}
  void U8(std::uint8_t& v) { v = in_.U8(); }
  void U16(std::uint16_t& v) {
    Align(2);
    v = in_.U16();
  }
  void U32(std::uint32_t& v) {
    Align(4);
    v = in_.U32();
  }
  // Steps over the stored word without handing it out, so a slot's name_buffer keeps its live
  // value.
  void Pointer() {
    Align(4);
    in_.Skip(4);
  }
  void Atomic(std::atomic<std::uint8_t>& v) { v.store(in_.U8(), std::memory_order_relaxed); }
  // A text field from a file is always terminated within its bytes.
  template <std::size_t N>
  void Text(char (&text)[N]) {
    in_.Bytes(text, N);
    text[N - 1] = '\0';
  }
  void Align(std::size_t n) { in_.Skip((n - in_.offset() % n) % n); }
  std::size_t size() const { return in_.offset(); }
  bool ok() const { return in_.ok(); }

 private:
  ByteReader in_;
};

using ImageBytes = std::array<std::uint8_t, kSettingsImageWords * 4>;

}  // namespace

void WriteSettingsImage(const GameSetup& setup, std::span<std::int32_t, kSettingsImageWords> words) {
  // Starts zeroed because the walk stops at byte 368 of 380; the last three words come from these
  // untouched bytes.
  ImageBytes bytes{};
  ImageWriter writer(bytes);
  WalkSettingsImage(writer, setup);
  // The walk is the layout: it must end where the 32-bit record ends.
  if (writer.overflowed() || writer.size() != kSettingsImageRecordBytes) std::abort();
  ByteReader in(bytes.data(), bytes.size());
  for (std::int32_t& w : words) w = in.I32();
}

void ReadSettingsImage(std::span<const std::int32_t, kSettingsImageWords> words, GameSetup& setup) {
  ImageBytes bytes{};
  ByteWriter out(bytes);
  for (std::int32_t w : words) out.I32(w);
  ImageReader reader(bytes);
  WalkSettingsImage(reader, setup);
  // No step of the walk depends on a value read, so the contents of an image cannot cause this
  // abort; only a walk that disagrees with the size constants can.
  if (!reader.ok() || reader.size() != kSettingsImageRecordBytes) std::abort();
}

}  // namespace core
