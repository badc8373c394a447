/*
 * Turns game events into sound events while the listener is subscribed. The rows are spread once
 * into a map indexed by event type, and OnGameEventSound looks up each delivered event there and
 * passes a match to DispatchSoundEvent. g_subscribed remembers which bus holds the listener, so it
 * is added once and taken only from that bus.
 */
#include "sound/sound_bridge.h"

#include <mutex>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "sound/sound_dispatcher.h"

namespace sound {
namespace {

// The row for 184 covers type 55 and also 66 to 87. Unused places in a list are 0.
constexpr SoundMapRow kSoundMapRows[] = {
    {63, {31}},          {64, {32}},
    {65, {33, 34, 166}}, {66, {35, 125}},
    {67, {36}},          {68, {37}},
    {93, {44}},          {94, {53}},
    {95, {54}},          {100, {92, 112, 120, 181}},
    {102, {114}},        {109, {41, 49, 52, 91, 103, 104, 105, 115, 168, 169, 170, 171}},
    {110, {38}},         {111, {30}},
    {116, {107}},        {117, {164}},
    {120, {6, 45}},      {121, {7}},
    {122, {8, 9}},       {123, {11}},
    {124, {12}},         {125, {13, 43}},
    {126, {14}},         {127, {108}},
    {128, {110}},        {129, {15}},
    {130, {16}},         {131, {17}},
    {133, {19}},         {139, {90}},
    {140, {121}},        {149, {95}},
    {150, {96}},         {151, {215}},
    {152, {101}},        {153, {27}},
    {154, {28}},         {167, {156}},
    {168, {157}},        {169, {159}},
    {170, {158}},        {181, {1}},
    {184, {55}, 66, 87}, {185, {102}},
    {189, {162}},        {190, {163}},
    {191, {111}},        {192, {116}},
    {193, {117}},        {194, {97}},
};

GameEventSoundMap BuiltMap() {
  GameEventSoundMap map;
  BuildGameEventSoundMap(map);
  return map;
}

// The bus the listener was subscribed to (null: none).
core::EvtMan* g_subscribed = nullptr;

}  // namespace

// Row types must stay below the map's 221 entries, as the writes are not range-checked. A type
// named twice would keep the later row.
void BuildGameEventSoundMap(GameEventSoundMap& map) {
  map.fill(kNoSoundEvent);
  for (const SoundMapRow& row : kSoundMapRows) {
    for (const std::uint16_t type : row.types)
      if (type != 0) map[type] = row.sound_event;
    // The test of range_last keeps a row without a range, 0 to 0, from mapping type 0.
    for (std::uint32_t type = row.range_first; row.range_last != 0 && type <= row.range_last; ++type)
      map[type] = row.sound_event;
  }
}

const GameEventSoundMap& SoundMap() {
  // Built on the first call and then shared; the language makes this initialisation run once, even
  // between threads.
  static const GameEventSoundMap map = BuiltMap();
  return map;
}

int SoundEventOfType(std::uint32_t type) {
  // Types come from the bus and from the network: past the map there is no sound.
  if (type >= SoundMap().size()) return -1;
  // The 16-bit cast turns kNoSoundEvent, 0xFFFF, into -1, while type 31 gives 63.
  return static_cast<std::int16_t>(SoundMap()[type]);
}

int OnGameEventSound(void* /*context*/, core::GameEvent* event) {
  if (!event) return 0;
  const int sound_event = SoundEventOfType(event->type);
  if (sound_event >= 0)
    DispatchSoundEvent(sound_event, SoundArg(static_cast<const core::GameEvent*>(event)), event->type);
  return 0;
}

void SubscribeSoundBridge() {
  // Without a bus g_subscribed stays null, so a later call can still subscribe.
  if (g_subscribed || !core::g_EvtMan) return;
  core::g_EvtMan->SubscribeNoContext(&OnGameEventSound, 100, core::kListenSound);
  g_subscribed = core::g_EvtMan;
}

void UnsubscribeSoundBridge() {
  // A bus that has been replaced took its listeners with it.
  if (g_subscribed && g_subscribed == core::g_EvtMan) g_subscribed->Unsubscribe(&OnGameEventSound);
  // Cleared in either case, so the next subscription can go to a new bus.
  g_subscribed = nullptr;
}

bool SoundBridgeSubscribed() { return g_subscribed != nullptr; }

}  // namespace sound
