#pragma once
// The art viewer: a developer's tool inside the renderer, driven from the console. It
// loads art files into the inventory, lists a section on screen, draws one object with
// its name and position, plays an animation, shows a material or a texture as a square
// in the middle of the screen, and answers "cd", "cwd" and "screenshot". Its commands
// and variables live in the scripter; there is one viewer. Window thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "opal3d/matrix.h"
#include "opal3d/names.h"

class OddiShader;
namespace core {
class tObjectScripter;
}
namespace opal3d {
class tFrameController;
class tMaterial;
class tTexture;
}  // namespace opal3d

namespace render {

class ConsoleWindowBase;

class ArtViewer : public opal3d::tNamedEntity {
 public:
  static constexpr std::size_t kHelpLines = 28;
  static const std::array<std::string_view, kHelpLines>& HelpText();

  // The body of "sys", registered only in builds with developer commands: runs a program
  // from a line typed at the console (never from a file, binding or alias), its words split
  // by the scripter's quoting rules and started without a shell; prints at most 1,000 lines
  // or 64 KiB of its output and ends it after the time-out. Refused texts, programs that do
  // not start and programs ended at the time-out print "Command failed.".
  static constexpr int kSysTimeoutMs = 10000;
  static constexpr std::size_t kSysMaxLines = 1000;
  static constexpr std::size_t kSysMaxBytes = 64 * 1024;
  static constexpr std::size_t kSysMaxText = 1023;
  static void RunSystemCommand(const char* text, bool typed_line, int timeout_ms = kSysTimeoutMs);

  ArtViewer();
  ~ArtViewer() override;
  ArtViewer(const ArtViewer&) = delete;
  ArtViewer& operator=(const ArtViewer&) = delete;

  // Keeps the scripter and the console, defines the viewer's variables and registers
  // its commands (once per scripter). Messages go to the console's lines.
  void RegisterCommands(core::tObjectScripter& scripter, ConsoleWindowBase* console);
  // Once per drawn frame: drops selections whose objects have left the inventory, draws
  // the selection under the viewer matrix while "viewer" is on, lists the current
  // section while "dir" is on.
  virtual void Update();
  void DrawCurrent();
  void DrawInventoryList();
  // One screen-space square of the shader's colour with the whole texture on it.
  static void DrawScreenQuad(OddiShader* shader, float x, float y, float width, float height);

  // Placement of the drawn object, multiplied onto the renderer's current matrix.
  opal3d::Matrix matrix;

  // What is selected (tests).
  static opal3d::tNamedEntity* drawable();
  static opal3d::tFrameController* animation_controller();
  static opal3d::tMaterial* material();
  static opal3d::tTexture* texture();
  static uint32_t current_section();
};

}  // namespace render
