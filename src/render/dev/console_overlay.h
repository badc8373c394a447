#pragma once
// The developer console on screen: a black panel at the bottom of the screen with the
// console's last lines, the input line last, shown and hidden with the key left of 1.
// Keys it does not take for editing go on to the key bindings. Window thread only; the
// renderer makes it when it starts and draws it at the end of every frame.
#include <cstdint>
#include <memory>

namespace core {
class ConsoleBufferBase;
}
namespace opal3d {
class tMaterial;
}

namespace render {

class ConsoleWindowBase {
 public:
  static constexpr uint32_t kToggleKey = 0xC0;  // the key left of 1

  explicit ConsoleWindowBase(core::ConsoleBufferBase* buffer) : buffer_(buffer) {}
  virtual ~ConsoleWindowBase() = default;
  ConsoleWindowBase(const ConsoleWindowBase&) = delete;
  ConsoleWindowBase& operator=(const ConsoleWindowBase&) = delete;

  virtual void Draw() = 0;
  // A message line for the console (the art viewer's answers).
  virtual void AddLine(const char* text);
  virtual void SetVisible(int visible) { visible_ = visible; }

  int visible() const { return visible_; }
  int full_height() const { return full_height_; }
  void set_full_height(int on) { full_height_ = on; }
  core::ConsoleBufferBase* buffer() const { return buffer_; }

 protected:
  int visible_ = 0;
  int full_height_ = 0;
  uint32_t toggle_key_ = kToggleKey;
  core::ConsoleBufferBase* buffer_;
};

class ConsoleOverlay : public ConsoleWindowBase {
 public:
  static constexpr int32_t kDefaultHeight = 160;
  static constexpr int32_t kLineHeight = 10;
  static constexpr uint32_t kPanelColour = 0xFF000000;
  static constexpr uint32_t kTextColour = 0xFFFFFFFF;

  explicit ConsoleOverlay(core::ConsoleBufferBase* buffer);
  ~ConsoleOverlay() override;

  // The toggle key flips the console; while it is shown the buffer edits with the keys
  // it knows; every other key reaches the key bindings. Always 1.
  int HandleKey(uint32_t key, int down);
  // The panel and its lines, only while shown.
  void Draw() override;
  void SetVisible(int visible) override;

  int32_t height() const { return height_; }
  void set_height(int32_t pixels) { height_ = pixels; }
  // The panel's height on a screen this high.
  int32_t PanelHeight(int32_t screen_height) const;

 private:
  int32_t height_ = kDefaultHeight;
  std::unique_ptr<opal3d::tMaterial> material_;
};

}  // namespace render
