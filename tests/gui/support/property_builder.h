#pragma once
// Builds element property lists for the screen engine tests, word by word through
// core::ByteWriter, and keeps each list in a buffer of its own that outlives the element
// reading it (the image an element reads and writes in place).
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "core/byte_io.h"
#include "gui/screen_properties.h"

namespace gui_test {

class PropertyListBuilder {
 public:
  PropertyListBuilder& Add(std::uint16_t header, std::initializer_list<std::int32_t> words) {
    out_.U16(header);
    for (std::int32_t w : words) out_.U16(static_cast<std::uint16_t>(w));
    return *this;
  }
  // The 0 header that ends the list.
  PropertyListBuilder& End() {
    out_.U16(0);
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const { return out_.bytes(); }

 private:
  core::ByteWriter out_;
};

// Owns the bytes of every list a test makes; lists never move once made.
class PropertyImages {
 public:
  gui::PropertyList Make(const PropertyListBuilder& builder) { return Keep(builder.Bytes()); }
  gui::PropertyList Keep(std::vector<std::uint8_t> bytes) {
    images_.push_back(std::move(bytes));
    std::vector<std::uint8_t>& image = images_.back();
    return gui::PropertyList(image.data(), image.data() + image.size());
  }
  std::vector<std::uint8_t>& last() { return images_.back(); }

 private:
  std::deque<std::vector<std::uint8_t>> images_;
};

}  // namespace gui_test
