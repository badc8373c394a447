#pragma once
// The element registry: factories by type id, and the created objects in eight buckets
// by object id modulo 8. The context holds one for elements and one for resources
// (fonts). The registry owns its objects: RemoveScreen or the registry deletes them.
#include <cstdint>
#include <span>

#include "gui/screen_list.h"

namespace gui {

// Builds an object of a type from its record's payload (for elements, the property list
// to the end of the record); null when it cannot.
using ScreenFactory = ScreenKeyedItem* (*)(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload);

class ScreenElementRegistry {
 public:
  static constexpr int kBuckets = 8;

  ScreenElementRegistry() = default;
  ScreenElementRegistry(const ScreenElementRegistry&) = delete;
  ScreenElementRegistry& operator=(const ScreenElementRegistry&) = delete;
  ~ScreenElementRegistry();

  // A later registration of a type replaces the earlier one.
  bool RegisterFactory(std::uint16_t type, ScreenFactory create);
  bool HasFactory(std::uint16_t type) const;
  // Null when the type has no factory or the factory gives nothing.
  ScreenKeyedItem* Create(std::uint16_t id, std::uint16_t screen, std::uint16_t type, std::span<std::uint8_t> payload);
  void Insert(ScreenKeyedItem* object, std::uint16_t id, std::uint16_t screen);
  ScreenKeyedItem* Find(std::uint16_t id, std::uint16_t screen) const;
  ScreenKeyedItem* Detach(std::uint16_t id, std::uint16_t screen);
  void RemoveScreen(std::uint16_t screen);
  void RemoveAll();
  // Every object, bucket by bucket.
  ScreenKeyedItem* First() const;
  ScreenKeyedItem* Next(const ScreenKeyedItem* object) const;
  bool empty() const { return First() == nullptr; }

 private:
  class Factory;
  ScreenList factories_;
  ScreenList buckets_[kBuckets];
  ScreenList extra_;
};

}  // namespace gui
