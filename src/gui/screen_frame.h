#pragma once
// Frames and the draw pass. A frame (types 10 and 11, records 1 and 142) is an area of
// the screen in which its members are positioned and which drives their drawing: the
// containers that name it in property 101 add themselves as its children. Frames are
// kept in the context's frame list in file order; drawing a layer refreshes each frame
// of the layer, which refreshes its members. A frame's parent frame gives it an origin
// and bounds only; frames are never children of frames.
#include <cstdint>

#include "gui/screen_element.h"
#include "gui/screen_list.h"

namespace gui {

class ScreenFrameBase : public ScreenElement {
 public:
  ScreenFrameBase(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 0; }
  // Refresh (arg) of every child element.
  void Refresh(std::uint32_t arg) override;
  virtual void SetRect(std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*width*/, std::int32_t /*height*/) {}
  ScreenFrameBase* parent() const { return parent_; }

 private:
  ScreenFrameBase* parent_ = nullptr;
};

struct ScreenViewRect {
  std::int32_t left, top, right, bottom;
  std::int32_t centre_x, centre_y;
};

class ScreenFrame : public ScreenFrameBase {
 public:
  static constexpr std::int16_t kDefaultWidth = 640;
  static constexpr std::int16_t kDefaultHeight = 408;

  ScreenFrame(std::uint16_t id, std::uint16_t screen, PropertyList properties, std::uint16_t type = 10);

  std::uint16_t TypeId() const override { return type_; }
  std::int32_t GetX() const override;
  std::int32_t GetY() const override;
  std::int32_t GetWidthUnits() const override { return width_; }
  std::int32_t GetHeightUnits() const override { return height_; }
  // Takes a moved position (every member is marked moved), then refreshes the members.
  void Refresh(std::uint32_t arg) override;
  // A rectangle in pixels: property 13 becomes its centre in units; the cached size
  // takes its size in units (111 and 112 stay as they are).
  void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
  ScreenViewRect GetViewRect() const;
  void SetViewport(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);

  struct Viewport {
    std::uint16_t x, y, width, height;
  };
  const Viewport& viewport() const { return viewport_; }

 private:
  std::uint16_t type_;
  std::int16_t x_ = 0, y_ = 0;
  std::int16_t width_ = kDefaultWidth, height_ = kDefaultHeight;
  Viewport viewport_{};
};

class ScreenFrameList {
 public:
  ScreenFrameList() = default;
  ScreenFrameList(const ScreenFrameList&) = delete;
  ScreenFrameList& operator=(const ScreenFrameList&) = delete;
  ~ScreenFrameList() { RemoveAll(); }

  // Sets the frame's key, appends it and inserts it into the context's element registry.
  bool Add(std::uint16_t id, std::uint16_t screen, ScreenFrameBase* frame);
  ScreenFrameBase* Find(std::uint16_t id, std::uint16_t screen) const;
  // Detaches each frame of the screen from the element registry, unlists and deletes it.
  void RemoveScreen(std::uint16_t screen);
  void RemoveAll();
  // Refreshes every frame of the layer, in list order.
  void Draw(std::uint16_t layer, std::uint32_t arg);

  std::int32_t GetOriginX() const { return origin_x_; }
  std::int32_t GetOriginY() const { return origin_y_; }
  ScreenFrameBase* current() const { return current_; }
  int Count() const { return frames_.Count(); }

 private:
  void Remove(bool all, std::uint16_t screen);
  ScreenPtrList frames_;
  ScreenFrameBase* current_ = nullptr;
  std::int32_t origin_x_ = 0, origin_y_ = 0;
};

}  // namespace gui
