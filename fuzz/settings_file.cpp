// Bytes as gchice.ini through the settings run, the controller maps and the gamma
// level, with every settings key registered on recording neighbours, then written
// back into the in-memory copy. Everything happens in memory: the file layer
// (finding, moving aside, committing) has its own tests. Seeds: fuzz/settings_file_seeds.
//
// The scripter, its startup options and settings commands, and the GameSetup they
// write are built once and put back before every input: the values of every scripter
// variable and startup option are restored and the GameSetup is made anew in its own
// place. What an input cannot have changed is checked, and anything else (a new
// variable, a "use", value storage made by "create") builds the whole set afresh.
// So every input starts from the state a fresh run starts from, and a saved input
// reproduces on its own. With GLACIER_FUZZ_CHECK_FRESH=1 in the environment every
// input also runs on a freshly built scripter and GameSetup, and the two outcomes
// (written-back text, variables, options, messages, render commands, controller maps)
// must be equal, or the target aborts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"

namespace {

struct RecordingRender : app::SettingsRenderSink {
  void QueueDetail(app::DetailCommand kind, int value) override {
    if (record) calls += "detail " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(value) + "\n";
  }
  void QueueGamma(int level) override {
    if (record) calls += "gamma " + std::to_string(level) + "\n";
  }
  bool RendererReady() const override { return true; }
  bool record = false;
  std::string calls;
};

struct NullDisplay : app::DisplayInfo {
  int SelectedDevice() const override { return 0; }
  int SelectedDeviceClass() const override { return 1; }
  app::VideoChoice VideoValues() const override { return {}; }
  void AutoConfigureDetail(int) override {}
};

struct MessageRecord : core::ScriptOutput {
  void AddLine(const char* text) override {
    lines += text;
    lines += '\n';
  }
  std::string lines;
};

// What one input leaves behind, compared in the check mode.
struct Outcome {
  std::string written, variables, options, messages, render, controllers, tcpip;
  bool operator==(const Outcome&) const = default;
};

bool CheckMode() {
  static const bool on = [] {
    const char* v = std::getenv("GLACIER_FUZZ_CHECK_FRESH");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// The value bytes of a variable of the built-in classes; 0 for the scripter itself.
std::size_t ValueSize(const core::ScriptVariable& var) {
  const std::string& cls = var.cls->name();
  if (cls == "int" || cls == "float") return 4;
  if (cls == "string") return core::kScriptStringSize;
  return 0;
}

std::string Variables(const core::tObjectScripter& scripter) {
  std::string out;
  const auto& vars = scripter.variables();
  for (std::size_t i = 0; i < vars.count(); ++i) {
    const core::ScriptVariable& var = *vars.ValueAt(i);
    out += vars.NameAt(i) + " " + var.cls->name() + " ";
    const std::size_t n = ValueSize(var);
    if (var.cls->name() == "string")
      out += static_cast<const char*>(var.value);
    else
      out.append(static_cast<const char*>(var.value), n);
    out += '\n';
  }
  return out;
}

// One input through the settings file, run and write-back, on a scripter whose
// startup options and settings commands (registered with `setup`) are in place.
void RunInput(std::string_view text, core::GameSetup& setup, app::ControllerMapStore& controllers,
              RecordingRender& render, Outcome* outcome) {
  NullDisplay display;
  app::SetSettingsServices({&render, &display, &controllers});
  // A path is needed for the copy to take writes; nothing is ever committed to it.
  app::g_SettingsFile.SetPath("fuzz-input/gchice.ini");
  app::g_SettingsFile.LoadText(text);
  app::LoadControllerMaps();
  core::g_GameSetup = &setup;
  app::RunSettingsText(text);
  app::LoadGammaLevel(setup);
  app::UpdateSettingsCopy(setup);
  if (outcome) {
    for (const std::string& line : app::g_SettingsFile.lines()) outcome->written += line + "\n";
    outcome->variables = Variables(*core::StartupScripter());
    for (std::uint16_t row = 0; row < core::kStartupOptionRows; ++row)
      outcome->options += std::to_string(core::GetStartupOption(1, row)) + " ";
    outcome->render = render.calls;
    outcome->tcpip = setup.TCPIP;
  }
  core::g_GameSetup = nullptr;
  app::g_SettingsFile.Clear();
  app::g_SettingsFile.SetPath("");
  app::SetSettingsServices({});
}

std::string Maps(const app::InMemoryControllerMapStore& c) {
  std::string out;
  for (const auto& map : c.keyboards) out.append(reinterpret_cast<const char*>(map.data()), map.size());
  for (const auto& map : c.joysticks) out.append(reinterpret_cast<const char*>(map.data()), map.size());
  return out;
}

app::InMemoryControllerMapStore Controllers() {
  app::InMemoryControllerMapStore controllers;
  controllers.joystick_count = 8;
  controllers.present.fill(true);
  return controllers;
}

// The scripter with its startup options and settings commands, the GameSetup the
// commands write, and the state they start every input from.
class SettingsWorld {
 public:
  SettingsWorld() {
    scripter_ = std::make_unique<core::tObjectScripter>();
    scripter_->SetInt("console", 0);
    core::RegisterStartupOptions(*scripter_);
    setup_.emplace();
    app::AddSettingsCommands(*setup_);
    const auto& vars = scripter_->variables();
    for (std::size_t i = 0; i < vars.count(); ++i) {
      const core::ScriptVariable& var = *vars.ValueAt(i);
      const std::size_t n = ValueSize(var);
      if (n == 0) continue;
      values_.push_back({var.value, saved_.size(), n});
      saved_.append(static_cast<const char*>(var.value), n);
    }
    for (std::uint16_t row = 0; row < core::kStartupOptionRows; ++row) options_[row] = core::GetStartupOption(1, row);
    variable_count_ = vars.count();
    value_allocations_ = core::tObjectScripter::value_allocations();
  }

  // Puts back the state of a fresh build; false when the input changed more than the
  // values and the set must be built again.
  bool Restore() {
    if (scripter_->variables().count() != variable_count_ || scripter_->current_object() != nullptr ||
        core::tObjectScripter::value_allocations() != value_allocations_)
      return false;
    for (const Value& v : values_) std::memcpy(v.address, saved_.data() + v.offset, v.size);
    for (std::uint16_t row = 0; row < core::kStartupOptionRows; ++row) core::SetStartupOption(1, row, options_[row]);
    core::SetStartupScripter(scripter_.get());
    setup_.emplace();  // in the same place: the commands hold its address
    return true;
  }

  core::tObjectScripter& scripter() { return *scripter_; }
  core::GameSetup& setup() { return *setup_; }
  // Value storage made since the build is counted again from here (the check mode's
  // fresh scripter takes its own from the shared store).
  void RecountAllocations() { value_allocations_ = core::tObjectScripter::value_allocations(); }

 private:
  struct Value {
    void* address;
    std::size_t offset;
    std::size_t size;
  };
  std::unique_ptr<core::tObjectScripter> scripter_;
  std::optional<core::GameSetup> setup_;
  std::vector<Value> values_;
  std::string saved_;
  std::array<std::int32_t, core::kStartupOptionRows> options_{};
  std::size_t variable_count_ = 0;
  std::uint32_t value_allocations_ = 0;
};

std::unique_ptr<SettingsWorld> g_world;

// The old way, for the check: everything built for this input alone.
Outcome RunFresh(std::string_view text) {
  Outcome outcome;
  MessageRecord messages;
  RecordingRender render;
  render.record = true;
  auto controllers = Controllers();
  auto scripter = std::make_unique<core::tObjectScripter>();
  scripter->SetOutput(&messages);
  scripter->SetInt("console", 0);
  core::RegisterStartupOptions(*scripter);
  core::GameSetup setup;
  app::AddSettingsCommands(setup);
  RunInput(text, setup, controllers, render, &outcome);
  outcome.messages = messages.lines;
  outcome.controllers = Maps(controllers);
  core::SetStartupScripter(nullptr);
  return outcome;
}

void Report(const char* what, const std::string& reused, const std::string& fresh) {
  if (reused == fresh) return;
  std::fprintf(stderr,
               "fuzz_settings_file: %s differ between the reused and a fresh scripter\n--- reused\n%s\n--- fresh\n%s\n",
               what, reused.c_str(), fresh.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (!app::IsUsableSettingsText(text, why)) return 0;  // the game moves such a file aside unread

  if (!g_world || !g_world->Restore()) {
    g_world.reset();
    g_world = std::make_unique<SettingsWorld>();
  }
  RecordingRender render;
  auto controllers = Controllers();
  if (!CheckMode()) {
    RunInput(text, g_world->setup(), controllers, render, nullptr);
    return 0;
  }

  Outcome reused;
  MessageRecord messages;
  render.record = true;
  g_world->scripter().SetOutput(&messages);
  const std::uint32_t before = core::tObjectScripter::value_allocations();
  RunInput(text, g_world->setup(), controllers, render, &reused);
  const bool made_storage = core::tObjectScripter::value_allocations() != before;
  g_world->scripter().SetOutput(nullptr);
  reused.messages = messages.lines;
  reused.controllers = Maps(controllers);

  const Outcome fresh = RunFresh(text);
  core::SetStartupScripter(&g_world->scripter());
  if (made_storage)
    g_world.reset();  // built again for the next input
  else
    g_world->RecountAllocations();
  if (reused == fresh) return 0;
  Report("written-back lines", reused.written, fresh.written);
  Report("variables", reused.variables, fresh.variables);
  Report("startup options", reused.options, fresh.options);
  Report("messages", reused.messages, fresh.messages);
  Report("render commands", reused.render, fresh.render);
  Report("controller maps", reused.controllers, fresh.controllers);
  Report("TCPIP", reused.tcpip, fresh.tcpip);
  std::abort();
}
