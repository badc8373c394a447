#pragma once
// The renderer's show effects in five numbered slots: 1 the house lights, 2 the
// fireworks, 3 the searchlights (0 and 4 stay empty). Loaded from the "sfx" section
// with every scene (not on the software driver), updated with the scene clock every
// frame, drawn while visible. Empty slots and bad indices answer a shared effect that
// does nothing, so callers never test for one. Window thread only.
#include <cstdint>
#include <memory>

#include "render/arena_effects.h"

namespace render {

class Manifest;

class PropSet {
 public:
  static constexpr int32_t kSlots = 5;
  enum : int32_t { kHouseLights = 1, kFireworks = 2, kSearchlights = 3 };

  PropSet() = default;
  ~PropSet();
  PropSet(const PropSet&) = delete;
  PropSet& operator=(const PropSet&) = delete;

  void Load(Manifest* manifest);
  // Deletes the effects and empties the effects' animation section.
  void Clear();
  void Update(float time);
  void Draw();
  // The slot's effect, or the null effect for an empty slot or an index outside 0..4.
  ArenaEffect* GetProp(int32_t index);
  void SetVisible(bool on) { visible_ = on ? 1 : 0; }
  bool IsVisible() const { return visible_ != 0; }
  uint32_t GetEffectsSection() const { return effects_section_; }

  // The effect every empty slot answers with.
  static ArenaEffect& NullEffect();

 private:
  std::unique_ptr<ArenaEffect> slots_[kSlots];
  uint32_t effects_section_ = 0xFFFF;
  uint8_t visible_ = 1;
};

}  // namespace render
