/*
 * Holds the recording methods that format arguments, take the lock or pass a call on. Each of them
 * builds one string and gives it to Record, which appends it under the mutex. The renderer made
 * here writes to the same log through a reference, so its entries fall in order among those of the
 * ports.
 */
#include "recording_ports.h"

#include <cstdio>

#include "render/hockey_renderer.h"

namespace app {

namespace {

// The renderer handed to the queue: records its life cycle into the ports' log.
class RecordingHockeyRenderer : public render::NullHockeyRenderer {
 public:
  // Keeps only a reference, so the RecordingPorts object must outlive the renderer.
  explicit RecordingHockeyRenderer(RecordingPorts& log) : log_(log) {}
  void Init(const render::RendererInit& init) override {
    log_.Record("HockeyRenderer.Init(" + init.driver + "," + std::to_string(init.width) + "x" +
                std::to_string(init.height) + ")");
  }
  void Release() override { log_.Record("HockeyRenderer.Release"); }
  void SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) override {
    log_.Record("HockeyRenderer.SetDisplayMode(" + std::to_string(width) + "x" + std::to_string(height) + "x" +
                std::to_string(bits_per_pixel) + ")");
  }
  void SetClears(bool on) override { log_.Record(std::string("HockeyRenderer.SetClears(") + (on ? "1" : "0") + ")"); }
  void Frame() override {}  // no pacing: tests run the loop as fast as it goes

 private:
  RecordingPorts& log_;
};

// Gives uppercase digits without padding, so 513 becomes "0x201". A 64-bit value needs at most 19
// characters with the prefix and the final null, well within the buffer.
std::string Hex(uintmax_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%jX", value);
  return text;
}

}  // namespace

// The same object fills each slot, converted to that slot's port type, so it must live as long as
// the ports are in use.
AppPorts RecordingPorts::All() {
  return AppPorts{this, this, this, this, this, this, this, this, this, this, this, this, this, this, this};
}

// Returns a copy made under the lock, so the caller can walk it while another thread still
// records.
std::vector<std::string> RecordingPorts::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void RecordingPorts::ClearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void RecordingPorts::Record(std::string call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::unique_ptr<render::HockeyRenderer> RecordingPorts::CreateHockeyRenderer() {
  Record("Renderer.CreateHockeyRenderer");
  return std::make_unique<RecordingHockeyRenderer>(*this);
}

// Logs only whether a window was given, since an address would differ from run to run.
void RecordingPorts::InitSoundManager(platform::Window* window) {
  Record(window ? "Sound.InitSoundManager(window)" : "Sound.InitSoundManager(no window)");
}

void RecordingPorts::MousePush(uint32_t message, uintptr_t wparam, int x, int y) {
  Record("Input.MousePush(" + Hex(message) + "," + Hex(wparam) + "," + std::to_string(x) + "," + std::to_string(y) +
         ")");
}

// The cast turns a negative lparam into its unsigned bit pattern, so -1 is logged as a row of F
// digits.
void RecordingPorts::OnKeyDown(uintptr_t wparam, intptr_t lparam) {
  Record("Input.OnKeyDown(" + Hex(wparam) + "," + Hex(static_cast<uintptr_t>(lparam)) + ")");
}

void RecordingPorts::OnKeyUp(uintptr_t wparam, intptr_t lparam) {
  Record("Input.OnKeyUp(" + Hex(wparam) + "," + Hex(static_cast<uintptr_t>(lparam)) + ")");
}

// The variable's address is left out of the log and is not kept, so nothing is written to it
// later.
void RecordingPorts::RegisterVariable(const char* name, const char* type, void*, std::size_t capacity) {
  Record(std::string("Scripter.RegisterVariable(") + name + "," + type + "," + std::to_string(capacity) + ")");
}

void RecordingPorts::SetInt(const char* name, int32_t value) {
  Record(std::string("Scripter.SetInt(") + name + "," + std::to_string(value) + ")");
}

void RecordingPorts::RegisterCommand(const char* name, void (*)()) {
  Record(std::string("Scripter.RegisterCommand(") + name + ")");
}

// Records first, so entries caused by the base version come after this one. The qualified name
// calls the base directly; a plain call would come back here without end.
void RecordingPorts::StartFirstDisplay(App& app) {
  Record("Display.StartFirstDisplay");
  DisplayPort::StartFirstDisplay(app);
}

void RecordingPorts::PresentWindow(App& app) {
  Record("Display.PresentWindow");
  DisplayPort::PresentWindow(app);
}

void RecordingPorts::InitCoreLibrary(int version, const char* text) {
  Record("Core.InitCoreLibrary(" + std::to_string(version) + "," + text + ")");
}

}  // namespace app
