/*
 * Runs a console-driven viewer that shows one inventory object, plays an animation and displays a
 * material or texture as a flat square. RegisterCommands must come first: it sets the shared
 * state, the loaders and the scripter variables, and typed commands then change that state.
 * Update, called per frame, first drops selections whose objects have left the inventory, then
 * draws what remains and, on request, the list of the current section. Commands carry no context,
 * so they reach the state through V(), which outlives any single viewer.
 */
#include "render/dev/art_viewer.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/console_buffer.h"
#include "core/cpu_info.h"
#include "core/data_files.h"
#include "core/object_scripter.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/drawable.h"
#include "opal3d/geometry.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/screenshot.h"
#include "opal3d/skeleton.h"
#include "opal3d/texture.h"
#include "opal3d/value_animation.h"
#include "platform/child_process.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "render/dev/console_overlay.h"

namespace render {

namespace {

using opal3d::g_Inventory;
using opal3d::tNamedEntity;

constexpr uint32_t kLabelColour = 0xFFB4B4B4;
constexpr uint32_t kListColour = 0xFF00FFFF;

// The array length is fixed by kHelpLines: too many entries do not compile, while too few leave
// empty lines at the end of the help output.
constexpr std::array<std::string_view, ArtViewer::kHelpLines> kHelp = {
    "basic commands:",
    "  help - this message",
    "  maximize - toggle the console window size",
    "  viewer <0|1> - Toggle display of viewer",
    "  screenshot - Take a snapshot of the frame buffer",
    "  cd - change current directory",
    "  cwd - print current working directory",
    "  sys <cmd> - execute a system command",
    "",
    "inventory/loading commands:",
    "  inv <geo|str|etr|mtr|ani|mat|tex> - Set the current inventory",
    "  dir <0|1> display current inventory",
    "  clear - clear current drawables",
    "  load <file> - Load a O3D file",
    "  loadtarga <file> <inventory_name> - load a TGA as a texture",
    "",
    "viewing commands:",
    "  draw <i> draw ith item in current inventory",
    "  drawname <name> draw named item in current inventory",
    "  viewmat <i> - View the ith material in the inventory",
    "  viewtex <i> - View the ith texture in the inventory",
    "  labels <0|1> - Toggle display of viewer labels",
    "",
    "animation commands:",
    "  anim <index> - Set current animation",
    "  animname <name> - Set current named animation",
    "  play <0|1> - Toggle animation playing",
    "  speed <delay> - Toggle animation speed (ms per frame)",
};

// An object chosen from an inventory slot. The inventory may delete it at any time
// (a scene unload, a cleared section): the selection is good only while the slot still
// holds that very object.
struct Selection {
  uint32_t section = opal3d::kNoSection;
  int slot = -1;
  tNamedEntity* object = nullptr;

  // Compares addresses only and never reads through the stored pointer, so it can be asked about
  // an object that has already been deleted. The list is looked up and compared under the
  // inventory's lock.
  bool Valid() const {
    if (!object) return false;
    return g_Inventory.Locked([&] {
      opal3d::tIndexList* list = g_Inventory.GetSection(section);
      return list && list->At(slot) == object;
    });
  }
};

// The one viewer's state, shared by its commands (registered without a context).
struct ViewerState {
  // Borrowed, like the console below: both are null before RegisterCommands and again after the
  // viewer's destructor, so every use has to test them.
  core::tObjectScripter* scripter = nullptr;
  ConsoleWindowBase* console = nullptr;
  uint32_t section = opal3d::kNoSection;
  Selection drawable;
  Selection animation;  // the animation the controller plays
  Selection target;     // the skeleton or node tree it poses, when it has one
  // The controller is owned here, unlike the selected objects, which belong to the inventory.
  // ClearAnimation drops it together with the two selections it depends on.
  std::unique_ptr<opal3d::tFrameController> controller;
  Selection material;
  Selection texture;
  double next_frame_ms = 0.0;
  double now_ms = 0.0;
  // The chunk loaders of "load", made when the viewer starts.
  std::vector<std::unique_ptr<opal3d::tInventoryLoader>> loaders;
  // Raw pointers into loaders, closed by a null, in the form LoadArtFile receives. It has to be
  // cleared and rebuilt together with loaders.
  std::vector<opal3d::tInventoryLoader*> loader_list;
};

ViewerState& V() {
  static ViewerState* state = new ViewerState();  // lives as long as the commands that use it
  return *state;
}

// Messages go to the first outlet present: the console, then the scripter, then the log. A message
// printed after the viewer is gone therefore ends up in the log.
void Print(const std::string& text) {
  ViewerState& v = V();
  if (v.console)
    v.console->AddLine(text.c_str());
  else if (v.scripter)
    v.scripter->Print(text);
  else
    platform::Log(text);
}

// Reads a scripter variable and counts as 0 without a scripter, which turns off the switches
// tested in Update and DrawCurrent.
int32_t Int(const char* name) { return V().scripter ? V().scripter->GetInt(name) : 0; }

// The loaders of "load": textures, materials, geometry, skeletons, skeletal and vertex
// animation, then texture flips, animation groups, visibility, colour and
// texture-coordinate animation. Textures get mip maps.
void BuildLoaders() {
  ViewerState& v = V();
  // A filled list is kept, so both RegisterCommands and Load can call this. Only the viewer's
  // destructor empties it and so makes the next call build new loaders.
  if (!v.loaders.empty()) return;
  opal3d::SceneLoaders scene = opal3d::MakeSceneLoaders();
  if (scene.texture && scene.texture->converter) scene.texture->converter->mipMaps = 1;
  std::vector<std::unique_ptr<opal3d::tInventoryLoader>> all = std::move(scene.list);
  // Scene order: texture, material, flips, geometry, animation, vertex animation, groups,
  // visibility, colour, texture coordinates, draw lists, skeleton, ...
  const int order[] = {0, 1, 3, 11, 4, 5, 2, 6, 7, 8, 9};
  // The order numbers index the scene's list, which must hold at least 12 entries because 11 is
  // used. Loaders not named in it, such as the draw lists at 10, stay in the local vector and are
  // destroyed on return.
  for (int i : order) v.loaders.push_back(std::move(all[static_cast<std::size_t>(i)]));
  for (auto& loader : v.loaders) v.loader_list.push_back(loader.get());
  v.loader_list.push_back(nullptr);
}

void ClearAnimation() {
  V().controller.reset();
  V().animation = Selection{};
  V().target = Selection{};
}

// Where the inventory keeps a controller's target.
Selection Locate(tNamedEntity* object) {
  if (!object) return {};
  return g_Inventory.Locked([&] {
    for (uint32_t section : {opal3d::INVSTR, opal3d::INVETR}) {
      const uint16_t index = g_Inventory.FindIndex(section, object->GetUid());
      opal3d::tIndexList* list = g_Inventory.GetSection(section);
      // The pointer is compared as well as the uid, since another object could answer to the same
      // uid in the skeleton section. If neither section holds this object, the result is empty and
      // Update has no target to watch.
      if (index != opal3d::kNoIndex && list && list->At(index) == object) return Selection{section, index, object};
    }
    return Selection{};
  });
}

// The slot of a section as a selection; `found` tells an index past the end.
Selection SlotOf(uint32_t section, int32_t index, bool* in_range) {
  // There are three outcomes: out of range, in range but an empty slot (object null), and in range
  // with an object. Draw and anim treat the first two alike, while SelectSquare tells them apart.
  return g_Inventory.Locked([&] {
    Selection s;
    opal3d::tIndexList* list = g_Inventory.GetSection(section);
    *in_range = list && index >= 0 && index <= list->Last();
    if (*in_range) s = Selection{section, index, list->At(index)};
    return s;
  });
}

// Looks up by the uid made from the name and gives an empty selection when the section has no such
// entry. The index and its slot are read under one lock, so the list cannot change between them.
Selection Named(uint32_t section, const char* name) {
  return g_Inventory.Locked([&] {
    Selection s;
    const uint16_t index = g_Inventory.FindIndex(section, opal3d::NameToUid(name ? name : ""));
    opal3d::tIndexList* list = g_Inventory.GetSection(section);
    if (index != opal3d::kNoIndex && list) s = Selection{section, index, list->At(index)};
    return s;
  });
}

// The test against kNoSection comes first because a section constant may itself still be
// kNoSection, and two missing sections would otherwise compare equal.
bool DrawableSection(uint32_t section) {
  return section != opal3d::kNoSection && (section == opal3d::INVGEO || section == opal3d::INVMTR ||
                                           section == opal3d::INVSTR || section == opal3d::INVETR);
}

void StartAnimation(const Selection& animation) {
  // The old controller goes before the new one is made. The argument must not refer to
  // V().animation, because this call would blank it before it is read; the commands pass a local
  // copy.
  ClearAnimation();
  auto* resource = dynamic_cast<opal3d::tAnimationBase*>(animation.object);
  opal3d::tController* made = resource ? resource->NewController() : nullptr;
  auto* controller = dynamic_cast<opal3d::tFrameController*>(made);
  if (!controller) {
    // NewController hands over ownership, so a controller of a kind that cannot be stepped by
    // frames is deleted here. When nothing was made, deleting null does nothing.
    delete made;
    Print("Animation not found.");
    return;
  }
  controller->tick = &opal3d::AdvanceFrameLooping;
  controller->SetFrame(0);
  controller->Update();
  // Only posing controllers have a target to watch. Update checks it along with the animation, and
  // losing either one ends playback.
  if (auto* posing = dynamic_cast<opal3d::tAnimationController*>(controller))
    V().target = Locate(dynamic_cast<tNamedEntity*>(posing->GetTarget()));
  V().controller.reset(controller);
  V().animation = animation;
  // Zero is already in the past, so the first draw with play switched on advances the animation at
  // once.
  V().next_frame_ms = 0.0;
}

void Load(const char* file) {
  std::string path;
  if (!file || core::DataFileLocator::ResolvePath(file, path) != 1) {
    Print("File not found.");
    return;
  }
  opal3d::tMappedFile mapped;
  if (!mapped.Open(file)) {
    Print("Could not map file.");
    return;
  }
  // Normally the loaders exist since RegisterCommands. After a viewer's destructor has emptied
  // them, this makes a new set before the list is passed on.
  BuildLoaders();
  if (opal3d::LoadArtFile(V().loader_list.data(), mapped.GetView(), mapped.GetSize(), 0) != 0)
    Print("Could not parse data.");
}

// A power of two shares no bit with the number below it: 256 & 255 is 0, while 640 & 639 is 512.
// The test for a positive side is needed because 0 would pass the bit test.
bool PowerOfTwo(int side) { return side > 0 && (side & (side - 1)) == 0; }

// A picture the driver cannot make a texture of (sides that are not powers of two, or
// above its largest) is refused here with the command's message: the engine's texture
// error would stop the program for a typing slip.
bool DriverTakes(const char* file) {
  // The picture is decoded here just to learn its size and is freed on return; LoadTarga then
  // decodes the file again to make the texture. An unreadable picture or a missing render context
  // counts as a refusal.
  opal3d::tImageFileFactory probe;
  std::unique_ptr<opal3d::tImage> image(probe.LoadImage(file));
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!image || !rc) return false;
  const int largest = static_cast<int>(rc->GetMaxTextureSize());
  return PowerOfTwo(image->GetWidth()) && PowerOfTwo(image->GetHeight()) && image->GetWidth() <= largest &&
         image->GetHeight() <= largest;
}

void LoadTarga(const char* file, const char* name) {
  if (!file || !DriverTakes(file)) {
    Print("Could not load texture.");
    return;
  }
  opal3d::tImageFileFactory factory;
  factory.storeInInventory = 1;
  factory.alphaUsed = 1;
  if (opal3d::tImageConverter* converter = factory.GetConverter()) converter->mipMaps = 1;
  if (!factory.LoadTexture(file, name)) Print("Could not load texture.");
}

// Shared by viewmat and viewtex. A negative index clears the choice without a message, and an
// index past the end prints the message and changes nothing.
void SelectSquare(Selection& chosen, Selection& other, uint32_t section, int32_t index, const char* missing) {
  if (index < 0) {
    chosen = Selection{};
    return;
  }
  bool in_range = false;
  Selection s = SlotOf(section, index, &in_range);
  if (!in_range) {
    Print(missing);
    return;
  }
  chosen = s;
  // Both squares are drawn at the same place, so choosing one object clears the other kind. An
  // empty slot clears only its own choice.
  if (s.object) other = Selection{};
}

void RegisterViewerCommands(core::tObjectScripter& s) {
  using Args = core::ScriptArgs;
  s.RegisterCommand(
      "help",
      [](const Args&, void*) {
        for (std::string_view line : kHelp) Print(std::string(line));
      },
      "");
  s.RegisterCommand(
      "maximise",
      [](const Args&, void*) {
        if (ConsoleWindowBase* c = V().console) c->set_full_height(c->full_height() ? 0 : 1);
      },
      "");
  s.RegisterCommand(
      "clear",
      [](const Args&, void*) {
        ViewerState& v = V();
        v.drawable = Selection{};
        ClearAnimation();
        v.material = Selection{};
        v.texture = Selection{};
      },
      "");
  s.RegisterCommand(
      "clean", [](const Args&, void*) {}, "");
  s.RegisterCommand(
      "inv", [](const Args& a, void*) { V().section = static_cast<uint32_t>(a[0].i) & 0xFFFFu; }, "i");
  // Only the low 16 bits are kept, so -1 becomes 65535. The number is not checked here; drawing
  // and listing look at the section when they use it.
  s.RegisterCommand(
      "load", [](const Args& a, void*) { Load(a[0].s); }, "s");
  s.RegisterCommand(
      "draw",
      [](const Args& a, void*) {
        ViewerState& v = V();
        if (!DrawableSection(v.section)) return;
        if (a[0].i < 0) {
          v.drawable = Selection{};
          return;
        }
        bool in_range = false;
        const Selection chosen = SlotOf(v.section, a[0].i, &in_range);
        if (!chosen.object)
          Print("Object not found.");
        else
          v.drawable = chosen;
      },
      "i");
  s.RegisterCommand(
      "drawname",
      [](const Args& a, void*) {
        ViewerState& v = V();
        if (!DrawableSection(v.section)) return;
        const Selection chosen = Named(v.section, a[0].s);
        if (!chosen.object)
          Print("Object not found.");
        else
          v.drawable = chosen;
      },
      "s");
  s.RegisterCommand(
      "anim",
      [](const Args& a, void*) {
        bool in_range = false;
        const Selection chosen = SlotOf(opal3d::INVANI, a[0].i, &in_range);
        if (!chosen.object)
          Print("Animation not found.");
        else
          StartAnimation(chosen);
      },
      "i");
  s.RegisterCommand(
      "animname",
      [](const Args& a, void*) {
        const Selection chosen = Named(opal3d::INVANI, a[0].s);
        if (!chosen.object)
          Print("Animation not found.");
        else
          StartAnimation(chosen);
      },
      "s");
  s.RegisterCommand(
      "viewmat",
      [](const Args& a, void*) {
        SelectSquare(V().material, V().texture, opal3d::INVMAT, a[0].i, "Material not found.");
        // SelectSquare accepts any named entity, so the type is checked afterwards. An entry of
        // the wrong kind is dropped without a message, and by then the other square has been
        // cleared too.
        if (V().material.object && !dynamic_cast<opal3d::tMaterial*>(V().material.object)) V().material = Selection{};
      },
      "i");
  s.RegisterCommand(
      "viewtex",
      [](const Args& a, void*) {
        SelectSquare(V().texture, V().material, opal3d::INVTEX, a[0].i, "Texture not found.");
        if (V().texture.object && !dynamic_cast<opal3d::tTexture*>(V().texture.object)) V().texture = Selection{};
      },
      "i");
  // The shell registers its own "screenshot" first, and the scripter runs the first
  // registration; this one answers where the viewer runs without the shell.
  s.RegisterCommand(
      "screenshot", [](const Args&, void*) { opal3d::SaveScreenshot(); }, "");
  s.RegisterCommand(
      "loadtarga", [](const Args& a, void*) { LoadTarga(a[0].s, a[1].s); }, "ss");
  s.RegisterCommand(
      "cd",
      [](const Args& a, void*) {
        if (!a[0].s || !platform::ChangeDirectory(a[0].s)) Print("Invalid directory.");
      },
      "s");
  s.RegisterCommand(
      "cwd", [](const Args&, void*) { Print(platform::CurrentDirectory().substr(0, 255)); }, "");
#ifdef GLACIER_DEVELOPER_COMMANDS
  s.RegisterCommand(
      "sys",
      [](const Args& a, void*) {
        const ConsoleWindowBase* console = V().console;
        // Without a console, or with a buffer of another type, the line does not count as typed
        // and RunSystemCommand refuses it.
        const auto* buffer = console ? dynamic_cast<const core::ConsoleBuffer*>(console->buffer()) : nullptr;
        ArtViewer::RunSystemCommand(a[0].s, buffer && buffer->RunningTypedLine());
      },
      "s");
#endif
}

}  // namespace

const std::array<std::string_view, ArtViewer::kHelpLines>& ArtViewer::HelpText() { return kHelp; }

// Runs one command and prints its output line by line. Both the typed-line rule and the length
// limit are checked before anything is started, and a null text is treated as an empty line.
void ArtViewer::RunSystemCommand(const char* text, bool typed_line, int timeout_ms) {
  const std::string_view line = text ? text : "";
  if (!typed_line || line.size() > kSysMaxText) {
    Print("Command failed.");
    return;
  }
  core::ScriptTokenizer words;
  words.Split(line, ' ');
  // The words are copied into strings of their own and passed to RunCommand as a list, not as one
  // command line.
  std::vector<std::string> command;
  for (int i = 0; i < words.count(); ++i) command.emplace_back(words[i]);
  const platform::CommandOutput out = platform::RunCommand(command, timeout_ms, kSysMaxBytes);
  // Each line once, without its line end; a last line without one is printed too.
  std::size_t lines = 0;
  std::string_view rest = out.text;
  // Output "a\r\nb" prints "a" and "b", and "a\n" prints just "a", since nothing remains after its
  // line end. Blank lines in the middle are printed, and lines past kSysMaxLines are dropped
  // silently.
  while (!rest.empty() && lines < kSysMaxLines) {
    const std::size_t end = rest.find('\n');
    std::string_view one = rest.substr(0, end);
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    Print(std::string(one));
    ++lines;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  // The failure message follows any output already printed, so a command that timed out still
  // shows what it wrote before that. The command's own exit result is not looked at.
  if (!out.started || out.timed_out) Print("Command failed.");
}

ArtViewer::ArtViewer() { opal3d::MatrixIdentity(&matrix); }

ArtViewer::~ArtViewer() {
  // The console goes with the renderer, and the selection with the scene. The loaders
  // know the sections of this start of the engine: the next viewer makes its own.
  ViewerState& v = V();
  v.console = nullptr;
  v.scripter = nullptr;
  // The raw list goes first so that it never points at destroyed loaders, and the emptied vector
  // is what lets BuildLoaders run again.
  v.loader_list.clear();
  v.loaders.clear();
  v.drawable = Selection{};
  ClearAnimation();
  v.material = Selection{};
  v.texture = Selection{};
}

// Attaches the shared state to this scripter and console and resets the switches to their starting
// values. The scripter and console are borrowed and must stay alive until the destructor lets go
// of them.
void ArtViewer::RegisterCommands(core::tObjectScripter& scripter, ConsoleWindowBase* console) {
  ViewerState& v = V();
  v.scripter = &scripter;
  v.console = console;
  platform::LogF("CPU information:\nmmx=%d\n3dnow=%d\ncmov=%d\n", core::CpuFeatures::HasMmx(),
                 core::CpuFeatures::Has3DNow(), core::CpuFeatures::HasCmov());
  v.section = opal3d::INVGEO;
  BuildLoaders();
  const struct {
    const char* name;
    uint32_t section;
  } sections[] = {{"geo", opal3d::INVGEO}, {"str", opal3d::INVSTR}, {"etr", opal3d::INVETR}, {"mtr", opal3d::INVMTR},
                  {"ani", opal3d::INVANI}, {"mat", opal3d::INVMAT}, {"tex", opal3d::INVTEX}};
  // Stores the section numbers under short names, so that a typed name such as geo can stand for
  // the number inv takes. A float holds any 16-bit number exactly.
  for (const auto& s : sections) scripter.SetFloat(s.name, static_cast<float>(s.section));
  scripter.SetInt("play", 0);
  scripter.SetFloat("speed", 0.0f);
  scripter.SetInt("viewer", 1);
  scripter.SetInt("labels", 1);
  scripter.SetInt("dir", 0);
  // One viewer command stands for the whole set and keeps a second viewer on the same scripter
  // from registering it twice. The earlier commands go on working, since they find the new state
  // through V(). "screenshot" would not do as the test, because the shell may have registered it.
  if (!scripter.IsCommand("maximise")) RegisterViewerCommands(scripter);
}

void ArtViewer::Update() {
  ViewerState& v = V();
  v.now_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // These checks must come before any drawing: DrawCurrent uses dynamic_cast and reads names
  // through the stored pointers, which needs living objects.
  if (v.drawable.object && !v.drawable.Valid()) v.drawable = Selection{};
  // The controller is useless without either its animation or its target, so losing one drops all
  // three.
  if ((v.animation.object && !v.animation.Valid()) || (v.target.object && !v.target.Valid())) ClearAnimation();
  if (v.material.object && !v.material.Valid()) v.material = Selection{};
  if (v.texture.object && !v.texture.Valid()) v.texture = Selection{};
  opal3d::PushMatrix();
  opal3d::MultMatrix(matrix);
  if (Int("viewer") != 0) DrawCurrent();
  opal3d::PopMatrix();
  if (Int("dir") != 0) DrawInventoryList();
}

void ArtViewer::DrawCurrent() {
  ViewerState& v = V();
  if (tNamedEntity* object = v.drawable.object) {
    if (v.controller && Int("play") != 0 && v.now_ms >= v.next_frame_ms) {
      // The next time counts from now, so lateness is not made up. With speed 40 and frames 16 ms
      // apart, a tick at 0 is followed by ticks at 48 and 96. Speed 0 ticks once per draw, and
      // without a selected drawable nothing ticks.
      v.next_frame_ms = v.now_ms + (v.scripter ? v.scripter->GetFloat("speed") : 0.0f);
      v.controller->Tick();
    }
    if (auto* drawable = dynamic_cast<opal3d::tDrawable*>(object)) drawable->Draw();
    if (Int("labels") != 0) {
      opal3d::Vec3 p{}, s{};
      // The label sits at the model's origin: the origin goes through the matrix Update has
      // pushed, then to the screen. The printed numbers are the view-space position, not the
      // screen position.
      opal3d::TransformToView(opal3d::Vec3{0.0f, 0.0f, 0.0f}, &p);
      opal3d::ProjectPoint(p, &s);
      char text[256];
      std::snprintf(text, sizeof text, "%s (%.2f, %.2f, %.2f)", object->GetName(), static_cast<double>(p.x),
                    static_cast<double>(p.y), static_cast<double>(p.z));
      opal3d::DrawDebugText(static_cast<int32_t>(s.x), static_cast<int32_t>(s.y), text, kLabelColour);
    }
  }
  const auto width = static_cast<float>(opal3d::GetScreenWidth());
  const auto height = static_cast<float>(opal3d::GetScreenHeight());
  // The large square needs 512 pixels both ways. At 640 x 480 the size is 256 with its corner at
  // (192, 112) and the label at y = 376; at 800 x 600 it is 512 at (144, 44).
  const float size = width >= 512.0f && height >= 512.0f ? 512.0f : 256.0f;
  const float x = width / 2.0f - size / 2.0f, y = height / 2.0f - size / 2.0f;
  // On a screen under 256 pixels in either direction no square is drawn; the drawable above has
  // already been.
  if (x < 0.0f || y < 0.0f) return;
  const auto label_x = static_cast<int32_t>(x), label_y = static_cast<int32_t>(y + size + 8.0f);
  if (auto* material = dynamic_cast<opal3d::tMaterial*>(v.material.object)) {
    DrawScreenQuad(material->GetShader(), x, y, size, size);
    opal3d::DrawDebugText(label_x, label_y, material->GetName(), kLabelColour);
  }
  if (auto* texture = dynamic_cast<opal3d::tTexture*>(v.texture.object)) {
    // The quad is drawn with a shader, so the texture is wrapped in a material that lives only for
    // this draw.
    opal3d::tMaterial square;
    square.SetTexture(texture);
    OddiTexture* driver = texture->GetDriverTexture();
    // A texture in this alpha mode is blended by its own alpha, so the picture behind shows
    // through. A missing driver texture skips this and is labelled 0x0x0.
    if (driver && driver->GetAlphaMode() == 2 && square.GetShader())
      square.GetShader()->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
    DrawScreenQuad(square.GetShader(), x, y, size, size);
    char text[128];
    std::snprintf(text, sizeof text, "'%s' (%ux%ux%u)", texture->GetName(), driver ? driver->GetWidth() : 0u,
                  driver ? driver->GetHeight() : 0u, driver ? driver->GetBitsPerPixel() : 0u);
    opal3d::DrawDebugText(label_x, label_y, text, kLabelColour);
  }
}

// Positions are screen pixels with y growing downwards. Nothing is drawn without a render context
// or a shader, so callers may pass a material's shader untested.
void ArtViewer::DrawScreenQuad(OddiShader* shader, float x, float y, float width, float height) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !shader) return;
  // White stands unless GetColour writes another value; all four corners share the result.
  uint32_t colour = 0xFFFFFFFF;
  shader->GetColour(&colour);
  // Texel row 0 is the picture's bottom: the top corners take v = 1.
  const OddiTLVertex corners[4] = {{x, y, 0.0f, 1.0f, colour, 0, 0.0f, 1.0f},
                                   {x + width, y, 0.0f, 1.0f, colour, 0, 1.0f, 1.0f},
                                   {x + width, y + height, 0.0f, 1.0f, colour, 0, 1.0f, 0.0f},
                                   {x, y + height, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f}};
  rc->DrawTLPolygon(shader, corners, 4);
}

void ArtViewer::DrawInventoryList() {
  ViewerState& v = V();
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  const int32_t top = rc->IsStateEnabled(kOddiStateStats) ? 100 : 30;
  auto h = static_cast<int32_t>(opal3d::GetScreenHeight());
  // A visible console overlay takes its height off the room for the list, so columns end sooner
  // while it is open.
  if (auto* overlay = dynamic_cast<ConsoleOverlay*>(v.console); overlay && overlay->visible()) h -= overlay->height();
  // At height 480 with top 30 this gives 43. The wrap below happens once the count exceeds it, so
  // a column holds 44 names, from y = 30 to 460. With zero or fewer rows, each name starts a new
  // column.
  const int32_t rows = (h - top) / 10 - 2;
  // The lock is held for the whole listing because names are read from the objects themselves,
  // which must not be deleted meanwhile.
  g_Inventory.Locked([&] {
    opal3d::tIndexList* list = v.section == opal3d::kNoSection ? nullptr : g_Inventory.GetSection(v.section);
    if (!list || list->Last() < 0) return;
    int32_t x = 10, y = top, n = 0;
    for (int i = 0; i <= list->Last(); ++i) {
      tNamedEntity* object = list->At(i);
      if (!object) continue;
      char text[64];
      // The number shown is the slot, not a running count: empty slots are skipped but keep their
      // numbers, so it is the index draw expects. Long names are cut to fit the buffer.
      std::snprintf(text, sizeof text, "%d.'%s'", i, object->GetName());
      opal3d::DrawDebugText(x, y, text, kListColour);
      y += 10;
      if (++n > rows) {
        y = top;
        n = 0;
        x += 170;
      }
    }
  });
}

// These accessors return the stored pointers without asking Valid, so a result is only as fresh as
// the last Update. The caller does not own it.
tNamedEntity* ArtViewer::drawable() { return V().drawable.object; }
opal3d::tFrameController* ArtViewer::animation_controller() { return V().controller.get(); }
opal3d::tMaterial* ArtViewer::material() { return dynamic_cast<opal3d::tMaterial*>(V().material.object); }
opal3d::tTexture* ArtViewer::texture() { return dynamic_cast<opal3d::tTexture*>(V().texture.object); }
uint32_t ArtViewer::current_section() { return V().section; }

}  // namespace render
