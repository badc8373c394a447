#pragma once
// Console commands that hand their integers straight to the render driver's context
// (depth buffering, fog, wire-frame, texture blending and filtering, culling, the 2-D
// clip rectangle, driver escapes), and the named values a developer types for them.
// The driver decides what a value means; nothing is checked here. Window thread only.
#include <array>
#include <cstdint>
#include <string_view>

namespace core {
class tObjectScripter;
}

namespace render {

struct RenderStateConstant {
  std::string_view name;
  int32_t value;
};

class RenderStateCommands {
 public:
  static constexpr std::size_t kConstantCount = 43;
  // The named values, in the order they are defined.
  static const std::array<RenderStateConstant, kConstantCount>& Constants();
  // Registers "context", "fill", "texblend", "uv", "filter", "cull", "clip2d" and
  // "escape" (once per scripter), then defines the named values.
  static void Register(core::tObjectScripter& scripter);
};

}  // namespace render
