// The game's entry. The game takes no options: --help prints what it reads instead, any other
// argument is refused with that text. A second start finds the first through the
// single-instance lock, asks it to come to the front and exits with 0.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/app_modes.h"
#include "app/core_ports.h"
#include "app/display_port.h"
#include "app/engine_port.h"
#include "app/front_end_port.h"
#include "app/input_port.h"
#include "app/network_port.h"
#include "app/render_bridge.h"
#include "app/render_queue_settings_sink.h"
#include "app/renderer_port.h"
#include "app/presentation_port.h"
#include "app/screen_engine_port.h"
#include "app/settings_ports.h"
#include "app/sound_port.h"
#include "core/data_files.h"
#include "platform/error_box.h"
#include "platform/log.h"
#include "platform/single_instance.h"

namespace app {
namespace {

// Reports a failure that escaped start-up the way CheckError does, then leaves.
[[noreturn]] void ReportFatal(const std::string& text) {
  platform::ShowErrorBox("Error", text);
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

int RunGame() {
  // Where data files are looked for, recorded before any file is opened.
  core::DataFileLocator::RecordProgramStart();
  platform::LogF("Data root: %s", core::DataFileLocator::DataRoot().c_str());

  std::string error;
  std::unique_ptr<platform::SingleInstance> instance;
  const std::string directory = platform::SingleInstance::DefaultDirectory(&error);
  if (!directory.empty()) {
    instance = std::make_unique<platform::SingleInstance>(directory);
    switch (instance->Acquire(&error)) {
      case platform::SingleInstance::Result::kHolder:
        break;
      case platform::SingleInstance::Result::kAlreadyRunning:
        // Said either way: a second start that ends at once without a word looks like a crash.
        platform::Log(instance->SendRaise() ? "Glacier Cup Hockey is already running: it was asked to come to the front"
                                            : "Glacier Cup Hockey is already running (it did not answer)");
        return 0;
      case platform::SingleInstance::Result::kError:
        instance.reset();
        break;
    }
  }
  if (!instance) platform::LogF("Single-instance check unavailable: %s", error.c_str());
  if (instance) g_App.SetRaisePoll([&instance] { return instance->PollRaise(); });

  // The subsystems that exist so far take the place of their do-nothing ports.
  static ControllerInputPort input_port;
  static ScripterShellPort scripter_port(g_App);
  static SettingsShellPort settings_port(scripter_port);
  AppPorts ports = g_App.ports();
  static EngineShellPort engine_port;
  ports.engine = &engine_port;
  ports.input = &input_port;
  ports.scripter = &scripter_port;
  ports.settings = &settings_port;
  static NetworkShellPort network_port(&g_App.net_game, std::getenv("GLACIER_NET_PORTS"));
  ports.network = &network_port;
  static DisplayShellPort display_port(scripter_port);
  ports.display = &display_port;
  static RendererShellPort renderer_port(g_App);
  ports.renderer = &renderer_port;
  static ScreenEngineShellPort screen_engine_port(g_App);
  ports.screen_engine = &screen_engine_port;
  static FrontEndShellPort front_end_port(g_App);
  ports.front_end = &front_end_port;
  static RenderBridgeShellPort render_bridge_port(g_App);
  ports.render_bridge = &render_bridge_port;
  static BroadcastPresentationPort presentation_port(render::GetScoreboardSnapshot());
  ports.presentation = &presentation_port;
  static ManagerSoundPort sound_port;
  ports.sound = &sound_port;
  static CoreLibraryPort core_port;
  static GameModes modes_port(g_App, input_port, settings_port);
  ports.core = &core_port;
  ports.modes = &modes_port;
  g_App.SetPorts(ports);
  // The Graphics settings reach the renderer as commands on its queue.
  static RenderQueueSettingsSink settings_render;
  SettingsServices services = GetSettingsServices();
  services.render = &settings_render;
  SetSettingsServices(services);

  InitShellFlags();
  const bool started = g_App.Init();
  if (started) g_App.Run();
  g_App.Shutdown();
  ClearShellFlags();
  g_App.SetRaisePoll({});
  return started ? 0 : 1;
}

}  // namespace
}  // namespace app

namespace {

constexpr const char kUsage[] =
    "usage: glacier [--help]\n"
    "Glacier Cup Hockey. The game takes no options: it reads its settings from gchice.ini\n"
    "beside the program (written with defaults on the first run) and its data from the data\n"
    "folder beside it. Controls, settings and the developer console are described in README.md.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h";
    std::fputs(kUsage, help && argc == 2 ? stdout : stderr);
    return help && argc == 2 ? 0 : 2;
  }
  try {
    return app::RunGame();
  } catch (const std::bad_alloc&) {
    app::ReportFatal("Out of memory.");
  } catch (const std::exception& e) {
    app::ReportFatal(std::string("Unexpected failure: ") + e.what());
  } catch (...) {
    app::ReportFatal("Unexpected failure.");
  }
}
