#include "render/dev/render_state_commands.h"

#include "core/object_scripter.h"
#include "opal3d/oddi.h"
#include "opal3d/render_state.h"

namespace render {

namespace {

constexpr std::array<RenderStateConstant, RenderStateCommands::kConstantCount> kConstants = {{
    // escape codes, with the segment values of "perspseg"
    {"test", 0x1000},
    {"mmx", 0x1001},
    {"nopersp", 0x1002},
    {"perspseg", 0x1004},
    {"seg_8", 0},
    {"seg_16", 1},
    {"seg_32", 2},
    {"seg_endpts", 3},
    {"esc_gp", 0x1005},
    {"esc_col_tex_light", 0x100A},
    {"esc_a", 0x1100},
    {"esc_b", 0x1101},
    {"esc_c", 0x1102},
    {"esc_d", 0x1103},
    {"esc_e", 0x1104},
    // render states
    {"zbuf", 0x1},
    {"sort", 0x2},
    {"light", 0x4},
    {"dither", 0x8},
    {"clears", 0x10},
    {"fog", 0x20},
    {"envmap", 0x40},
    {"2dclip", 0x80},
    {"stats", 0x100},
    // fill modes
    {"solid", 0},
    {"wire", 1},
    {"point", 2},
    // cull modes ("none" is also the plain filter)
    {"none", 0},
    {"normal", 1},
    {"inverted", 2},
    // texture blend modes
    {"decal", 0},
    {"decalalpha", 1},
    {"modulate", 2},
    {"modulatealpha", 3},
    {"add", 4},
    {"modulateintesity", 5},
    // texture address modes
    {"tile", 0},
    {"clamp", 1},
    {"mirror", 2},
    // texture filters
    {"bilinear", 1},
    {"mipmap", 2},
    {"mipmap_bilinear", 3},
    {"mipmap_trilinear", 4},
}};

uint32_t U(const core::ScriptArgs& args, int i) { return static_cast<uint32_t>(args[static_cast<std::size_t>(i)].i); }

// Registers a command whose handler gets the render context, when there is one.
template <typename F>
void Add(core::tObjectScripter& s, const char* name, const char* signature, F call) {
  s.RegisterCommand(
      name,
      [call](const core::ScriptArgs& args, void*) {
        if (OddiRenderContext* rc = opal3d::GetRenderContext()) call(*rc, args);
      },
      signature);
}

}  // namespace

const std::array<RenderStateConstant, RenderStateCommands::kConstantCount>& RenderStateCommands::Constants() {
  return kConstants;
}

void RenderStateCommands::Register(core::tObjectScripter& s) {
  if (!s.IsCommand("texblend")) {
    using Args = core::ScriptArgs;
    Add(s, "context", "ii", [](OddiRenderContext& rc, const Args& a) { rc.EnableState(U(a, 0), U(a, 1)); });
    Add(s, "fill", "i", [](OddiRenderContext& rc, const Args& a) { rc.SetFillMode(U(a, 0)); });
    Add(s, "texblend", "i", [](OddiRenderContext& rc, const Args& a) { rc.SetTextureBlend(U(a, 0)); });
    Add(s, "uv", "i", [](OddiRenderContext& rc, const Args& a) { rc.SetTextureAddress(U(a, 0)); });
    Add(s, "filter", "i", [](OddiRenderContext& rc, const Args& a) { rc.SetFilter(U(a, 0)); });
    Add(s, "cull", "i", [](OddiRenderContext& rc, const Args& a) { rc.SetCullMode(U(a, 0)); });
    Add(s, "clip2d", "iiii",
        [](OddiRenderContext& rc, const Args& a) { rc.SetClipRect2D(a[0].i, a[1].i, a[2].i, a[3].i); });
    // The value is a number, never an address: the drivers read it as one.
    Add(s, "escape", "ii", [](OddiRenderContext& rc, const Args& a) { rc.Escape(U(a, 0), a[1].i); });
  }
  for (const RenderStateConstant& c : kConstants) s.SetInt(c.name, c.value);
}

}  // namespace render
