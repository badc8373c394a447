/*
 * Owns the arena's show effects and passes the frame's update and draw on to those that exist.
 * Load builds them while the inventory's animation section points at a section of their own, which
 * lets Clear empty that section separately. On the software driver, or without a manifest, Load
 * fills no slot, and GetProp then answers with the shared null effect.
 */
#include "render/props.h"

#include "opal3d/inventory.h"
#include "render/manifest.h"
#include "render/renderer_state.h"

namespace render {

ArenaEffect& PropSet::NullEffect() {
  static ArenaEffect none;
  return none;
}

PropSet::~PropSet() = default;

void PropSet::Load(Manifest* manifest) {
  visible_ = 1;
  effects_section_ = opal3d::g_Inventory.CreateSection("ANIMSFX");
  if (effects_section_ == opal3d::kNoSection) return;
  // Everything animated the effects load or look up goes to their own section.
  const uint32_t animations = opal3d::INVANI;
  opal3d::g_Inventory.RetargetSection(&opal3d::INVANI, effects_section_);
  if (!GetRendererState().software_rendering && manifest) {
    manifest->LoadSection("sfx");
    slots_[kHouseLights] = std::make_unique<HouseLights>(manifest);
    slots_[kFireworks] = std::make_unique<Firework>();
    slots_[kSearchlights] = std::make_unique<Searchlight>();
  }
  // Put back so that later animation loads use the section that was current before.
  opal3d::g_Inventory.RetargetSection(&opal3d::INVANI, animations);
}

void PropSet::Clear() {
  // The effects go first, before the section with their animations is emptied.
  for (auto& slot : slots_) slot.reset();
  if (effects_section_ != 0xFFFF && opal3d::g_Inventory.GetSection(effects_section_))
    opal3d::g_Inventory.ClearSection(effects_section_);
}

void PropSet::Update(float time) {
  for (auto& slot : slots_)
    if (slot) slot->Update(time);
}

void PropSet::Draw() {
  if (!visible_) return;
  for (auto& slot : slots_)
    if (slot) slot->Draw();
}

ArenaEffect* PropSet::GetProp(int32_t index) {
  if (index < 0 || index >= kSlots || !slots_[index]) return &NullEffect();
  return slots_[index].get();
}

}  // namespace render
