// Teams as far as the match needs them so far: a dressed roster, six players standing
// at a faceoff formation once the game starts, the team clocks and the human
// controller records. The rules, line changes and tactics steps do nothing yet.
#include "core/game_setup.h"
#include "game/goal_net.h"
#include "game/player.h"
#include "game/team.h"
#include "input/controller.h"

namespace game {

Team* g_Teams[2] = {nullptr, nullptr};

namespace {
RosterSource g_RosterSource = nullptr;

// The default dressing: 4 centres, 4 left and 4 right wings, 6 defence, 2 goalies,
// with plain records (every rating field 20 stored, weight 190).
constexpr int kDefaultDressed = 20;
constexpr std::uint8_t kDefaultPositions[kDefaultDressed] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                                             1, 2, 3, 4, 3, 4, 3, 4, 5, 5};

const std::uint8_t* DefaultRecord(int side, int n) {
  static std::uint8_t records[2][kDefaultDressed][GamePlayerRecord::kSize] = {};
  static bool built = false;
  if (!built) {
    const auto put = [](std::uint8_t* r, int word, std::uint32_t v) {
      for (int b = 0; b < 4; ++b) r[4 * word + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < kDefaultDressed; ++i) {
        std::uint8_t* r = records[s][i];
        const std::uint32_t code =
            kDefaultPositions[i] == kGoalieRole ? GamePlayerRecord::kGoalieCode : kDefaultPositions[i];
        put(r, 0, static_cast<std::uint32_t>(100 * (s + 1) + i) | (190u << 24));
        put(r, 1, 30u | (20u << 20));
        put(r, 2, code);
        put(r, 15, 20u | (20u << 6) | (20u << 12) | (20u << 18) | (20u << 24));
        put(r, 16, 20u | (20u << 6));
      }
    }
    built = true;
  }
  return records[side != 0 ? 1 : 0][n];
}

void DefaultRoster(Team& team) {
  for (int i = 0; i < kDefaultDressed; ++i) {
    team.roster[i] =
        new TeamRosterEntry(static_cast<std::uint8_t>(i), &team, GamePlayerRecord(DefaultRecord(team.side, i)));
  }
  team.roster_count = kDefaultDressed;
}

// The line position a record's player plays in the stand-in line-up: the position
// code for skaters, 5 for a goalie.
std::int32_t LinePositionOf(const TeamRosterEntry& entry) {
  if (entry.IsGoalie()) return kGoalieRole;
  const auto code = static_cast<std::int32_t>(entry.record.Raw(GamePlayerRecord::position));
  return code < kGoalieRole ? code : 0;
}

// Faceoff formation for a team defending -y: centre, wings, defence, goalie.
constexpr std::int32_t kFormation[kOnIceSlots][2] = {
    {0, -150}, {-1600, -400}, {1600, -400}, {-1300, -1800}, {1300, -1800}, {0, -8200}};
}  // namespace

RosterSource SetRosterSource(RosterSource source) {
  RosterSource previous = g_RosterSource;
  g_RosterSource = source;
  return previous;
}

Team::Team(std::uint8_t side_in) : side(side_in) {
  zone_clock = std::make_unique<GameClock>(0, 0x7FFFFFFF, 2184);
  pressure_clock = std::make_unique<GameClock>(ToFixed(20), 0, kGameTimeRate);
  possession_clock = std::make_unique<GameClock>(0, 0x7FFFFFFF, 2184);
  if (g_RosterSource != nullptr) g_RosterSource(*this);
  else DefaultRoster(*this);
}

Team::~Team() {
  ClearIce();
  for (TeamRosterEntry*& entry : roster) {
    delete entry;
    entry = nullptr;
  }
  for (TeamController*& c : controllers) {
    delete c;
    c = nullptr;
  }
  controller_count = 0;
}

TeamRosterEntry* Team::RosterEntry(std::int32_t n) const {
  if (n < 0 || n >= kRosterSize) return nullptr;
  return roster[n];
}

Player* Team::PutOnIce(std::int32_t slot, std::int32_t roster_index, bool from_box) {
  if (slot < 0 || slot >= kOnIceSlots || roster_index < 0 || roster_index >= roster_count) return nullptr;
  TeamRosterEntry* entry = roster[roster_index];
  if (entry == nullptr || entry->state != TeamRosterEntry::kOnBench) return nullptr;
  TakeOffIce(slot);
  auto* player = new Player(entry, side, this, slot, LinePositionOf(*entry), from_box);
  if (!player->IsPlaced()) {
    delete player;
    entry->slot = 255;
    entry->state = TeamRosterEntry::kOnBench;
    return nullptr;
  }
  entry->state = TeamRosterEntry::kOnIce;
  on_ice[slot] = player;
  ++on_ice_count;
  return player;
}

void Team::TakeOffIce(std::int32_t slot) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr) return;
  Player* player = on_ice[slot];
  on_ice[slot] = nullptr;
  --on_ice_count;
  if (TeamRosterEntry* entry = player->entry) {
    entry->slot = 255;
    entry->state = static_cast<std::uint8_t>((entry->state & ~TeamRosterEntry::kOnIce) | TeamRosterEntry::kOnBench);
  }
  delete player;
}

std::int32_t Team::FindRosterIndex(std::int32_t player_id, bool goalie) const {
  for (std::int32_t n = 0; n < roster_count && n < kRosterSize; ++n) {
    const TeamRosterEntry* entry = roster[n];
    if (entry != nullptr && entry->PlayerId() == player_id && entry->IsGoalie() == goalie) return n;
  }
  return -1;
}

void Team::NotePuckSlot(std::int32_t) {}

void Team::ClearIce() {
  for (int slot = 0; slot < kOnIceSlots; ++slot) TakeOffIce(slot);
}

void Team::LineUpStep() {
  // The first dressed player of each line position takes its slot.
  const std::int32_t sign = end_flag == 0 ? 1 : -1;
  for (int slot = 0; slot < kOnIceSlots; ++slot) {
    if (on_ice[slot] != nullptr) continue;
    for (int n = 0; n < kRosterSize; ++n) {
      const TeamRosterEntry* entry = roster[n];
      if (entry == nullptr || LinePositionOf(*entry) != slot || entry->state != TeamRosterEntry::kOnBench) continue;
      if (Player* p = PutOnIce(slot, n)) {
        p->SetPosition(ToFixed(sign * kFormation[slot][0]), ToFixed(sign * kFormation[slot][1]), 0);
        p->SetHeading(end_flag == 0 ? 256 : 768);
      }
      break;
    }
  }
}

void Team::MovePlayers() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->Move(g_FrameTicks);
  }
}

void Team::EndFrame() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->StorePrevious();
  }
}

void Team::StartClocks() {
  zone_clock->Start();
  possession_clock->Start();
}

void Team::StopClocks() {
  zone_clock->Stop();
  pressure_clock->Stop();
  possession_clock->Stop();
}

void Team::AdvanceClocks() {
  zone_clock->Advance();
  pressure_clock->Advance();
  possession_clock->Advance();
}

Player* Team::PlayerAtPosition(std::int32_t position) const {
  for (Player* p : on_ice) {
    if (p != nullptr && p->GetRole() == position) return p;
  }
  return nullptr;
}

Player* Team::OnIcePlayer(std::int32_t roster_index) const {
  const TeamRosterEntry* entry = RosterEntry(roster_index);
  if (entry == nullptr || entry->slot >= kOnIceSlots) return nullptr;
  Player* p = on_ice[entry->slot];
  return p != nullptr && p->roster_index == roster_index ? p : nullptr;
}

void Team::MarkPenalizedPlayer(std::int32_t, std::int32_t roster_index) {
  TeamRosterEntry* entry = RosterEntry(roster_index);
  if (entry == nullptr) return;
  entry->state |= 16;
}

void Team::PruneControllers() {
  int kept = 0;
  for (int i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    const bool still_ours = core::g_GameSetup != nullptr && c->settings_slot >= 1 &&
                            c->settings_slot <= core::kControllerSlotCount &&
                            core::g_GameSetup->controller_slots[c->settings_slot - 1].team_side == side;
    if (still_ours) {
      c->list_index = static_cast<std::uint8_t>(kept);
      controllers[kept++] = c;
    } else {
      if (c->player != nullptr) c->player->controller = nullptr;
      delete c;
    }
  }
  for (int i = kept; i < kTeamControllers; ++i) controllers[i] = nullptr;
  controller_count = static_cast<std::int16_t>(kept);
}

void Team::AttachController(std::uint32_t controller, std::uint32_t settings_slot, std::uint8_t tag) {
  for (int i = 0; i < controller_count; ++i) {
    if (controllers[i]->settings_slot == settings_slot) return;
  }
  if (controller_count >= kTeamControllers) return;
  auto* c = new TeamController();
  c->settings_slot = settings_slot;
  c->list_index = static_cast<std::uint8_t>(controller_count);
  c->tag = tag;
  c->device = input::GetController(static_cast<std::int32_t>(controller));
  c->active = 1;
  controllers[controller_count++] = c;
}

GoalNet* Team::GetOwnNet() const {
  if (g_GoalNets == nullptr) return nullptr;
  return g_GoalNets->nets[end_flag == 0 ? 0 : 1];
}

GoalNet* Team::GetOpponentNet() const {
  if (g_GoalNets == nullptr) return nullptr;
  return g_GoalNets->nets[end_flag == 0 ? 1 : 0];
}

void Team::LinkFiguresToAnimation() {
  SnapshotSlots* slots = GetSnapshotSlots();
  if (slots == nullptr) return;
  for (Player* p : on_ice) {
    if (p != nullptr && p->snapshot != nullptr && p->snapshot->figure != 0) {
      slots->SetFigureAnimation(p->snapshot->figure, p->anim_controller);
    }
  }
}

// Penalties being served: the dressed players marked as penalized.
std::int32_t Team::PenaltyCount() const {
  std::int32_t n = 0;
  for (const TeamRosterEntry* entry : roster) n += entry != nullptr && (entry->state & 16) != 0 ? 1 : 0;
  return n;
}

void Team::PeriodStart(bool change_ends) {
  if (change_ends) end_flag ^= 1;
  change_window = 1;
}

bool Team::AllStopped() const { return true; }
bool Team::AllInPlace() const { return true; }
bool Team::IsLineMenuOpen() const { return false; }
bool Team::CanTakePenalty(Player*) const { return false; }
Player* Team::FaceoffTaker() const { return on_ice[0]; }
Player* Team::FirstPlayerBeyond(std::int32_t) const { return nullptr; }

// Each on-ice player starts his think: no action chosen yet, timers counted down.
void Team::StartThink() {
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    p->BeginThink();
    p->TickTimers();
  }
}

// The pending impulses of the contacts are applied before anyone acts.
void Team::TeamThink() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->ApplyImpulse();
  }
}

void Team::AIStep() {}
void Team::EndOfPeriodStep() {}
void Team::StartCelebration() {}
void Team::ResetStrategyChange() {}
void Team::AfterFightStep() {}
void Team::PlaceGoalies() {}
void Team::PutNextOnIce() {}
void Team::PullGoalie() {}
void Team::RecallGoalie() {}
void Team::LineUpForFaceoff(std::int32_t, std::int32_t, std::int32_t) {}
void Team::ResetForFaceoff() {}
void Team::WinFaceoff(Player*) {}
void Team::NoteTouch(Player*) {}
void Team::AgeTouches() {}
void Team::FlagIfAnyBeyond(std::int32_t) {}
void Team::SetStoppageFlags() {}
void Team::StopSkatersForFight() {}
void Team::GiveControllerToSlot(std::int32_t) {}
void Team::DefenceSkateBackwards() {}
void Team::GoalieCommandForIcing() {}
void Team::AssessPenalty(Player*, std::int32_t) {}
void Team::CreditIceTime() {
  for (Player* p : on_ice) {
    if (p != nullptr) p->AccumulateIceTime();
  }
}
void Team::AccumulateFatigue() {}
void Team::RecoverFatigue() {}
void Team::ComputeUnitFatigue() {}
void Team::ConsiderLineChange() {}

}  // namespace game
