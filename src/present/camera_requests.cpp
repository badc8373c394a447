#include "present/camera_requests.h"

#include "opal3d/names.h"
#include "present/camera_manager.h"

namespace present {

void RequestCamera(const char* name, std::int32_t flag) {
  if (g_CameraManager != nullptr)
    g_CameraManager->spec().Request(opal3d::NameHash(name), static_cast<std::uint8_t>(flag));
}

void UseSettingsCamera() {
  if (g_CameraManager == nullptr) return;
  g_CameraManager->UseSettingsCamera();
  if (CameraSet* set = g_CameraManager->current()) set->in_game = true;
}

void RequestFightCamera(std::int32_t fighter_a, std::int32_t fighter_b) {
  if (g_CameraManager != nullptr) g_CameraManager->spec().RequestFight(fighter_a, fighter_b);
}

std::uint32_t CameraNameHash(const char* name) { return opal3d::NameHash(name); }

}  // namespace present
