/*
 * Supplies the defaults behind the ports: the callback table a plain SoundPort hands out, and a
 * complete set of base-class ports.
 */
#include "app/ports.h"

#include "core/qsp_host.h"

namespace app {

qSP_Callbacks SoundPort::QspHost() { return core::CoreQspHost(); }

AppPorts AppPorts::DoNothing() {
  // Function-local statics are built on the first call and then shared, so the returned pointers
  // stay valid after the struct is gone.
  static EnginePort engine;
  static RendererPort renderer;
  static PresentationPort presentation;
  static SoundPort sound;
  static ScreenEnginePort screen_engine;
  static FrontEndPort front_end;
  static NetworkPort network;
  static InputPort input;
  static ScripterPort scripter;
  static SettingsPort settings;
  static DisplayPort display;
  static CorePort core;
  static ModesPort modes;
  static RenderBridgePort render_bridge;
  static AnimationPort animation;
  return AppPorts{&engine,    &renderer, &presentation, &sound,   &screen_engine,
                  &front_end, &network,  &input,        &scripter, &settings,
                  &display,   &core,     &modes,        &render_bridge, &animation};
}

}  // namespace app
