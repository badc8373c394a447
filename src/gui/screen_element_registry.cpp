/*
 * Turns type ids into objects through registered factories and keeps the results in buckets chosen
 * by object id. Create finds the factory, runs it and hands the object to Insert, which stamps the
 * id and screen that Find and Detach later search by. First and Next walk the buckets in order and
 * work out the current bucket from the object's own id, so an id must not change while its object
 * is listed.
 */
#include "gui/screen_element_registry.h"

#include <new>

namespace gui {

// A factory is a keyed item with the type as its id and screen 0, so an ordinary ScreenList can
// hold and search the factories.
class ScreenElementRegistry::Factory : public ScreenKeyedItem {
 public:
  Factory(std::uint16_t type, ScreenFactory create) : ScreenKeyedItem(type, 0), create(create) {}
  ScreenFactory create;
};

ScreenElementRegistry::~ScreenElementRegistry() {
  RemoveAll();
  // RemoveAll leaves the factories in place, so an emptied registry can still create objects; only
  // destruction drops them.
  factories_.DeleteAll();
}

bool ScreenElementRegistry::RegisterFactory(std::uint16_t type, ScreenFactory create) {
  if (auto* existing = static_cast<Factory*>(factories_.FindKeyed(type, 0))) {
    // Replacing the function in the existing entry keeps one entry per type.
    existing->create = create;
    return true;
  }
  auto* factory = new (std::nothrow) Factory(type, create);
  if (!factory) return false;
  factories_.PushFront(factory);
  return true;
}

bool ScreenElementRegistry::HasFactory(std::uint16_t type) const { return factories_.FindKeyed(type, 0) != nullptr; }

ScreenKeyedItem* ScreenElementRegistry::Create(std::uint16_t id, std::uint16_t screen, std::uint16_t type,
                                               std::span<std::uint8_t> payload) {
  auto* factory = static_cast<Factory*>(factories_.FindKeyed(type, 0));
  if (!factory || !factory->create) return nullptr;
  ScreenKeyedItem* object = factory->create(id, screen, payload);
  if (object) Insert(object, id, screen);
  return object;
}

// Takes the object over. Equal keys are not looked for, so callers must pass an id that is free on
// the screen.
void ScreenElementRegistry::Insert(ScreenKeyedItem* object, std::uint16_t id, std::uint16_t screen) {
  object->SetId(id);
  object->SetScreen(screen);
  buckets_[id % kBuckets].PushFront(object);
}

ScreenKeyedItem* ScreenElementRegistry::Find(std::uint16_t id, std::uint16_t screen) const {
  return buckets_[id % kBuckets].FindKeyed(id, screen);
}

ScreenKeyedItem* ScreenElementRegistry::Detach(std::uint16_t id, std::uint16_t screen) {
  return buckets_[id % kBuckets].DetachKeyed(id, screen);
}

void ScreenElementRegistry::RemoveScreen(std::uint16_t screen) {
  for (ScreenList& bucket : buckets_) bucket.DeleteScreen(screen);
  extra_.DeleteScreen(screen);
}

void ScreenElementRegistry::RemoveAll() {
  for (ScreenList& bucket : buckets_) bucket.DeleteAll();
  extra_.DeleteAll();
}

ScreenKeyedItem* ScreenElementRegistry::First() const {
  for (const ScreenList& bucket : buckets_)
    if (bucket.head()) return static_cast<ScreenKeyedItem*>(bucket.head());
  return nullptr;
}

// Reads the link and id of the given object, so fetch the next one before deleting it.
ScreenKeyedItem* ScreenElementRegistry::Next(const ScreenKeyedItem* object) const {
  if (!object) return nullptr;
  if (object->GetNext()) return static_cast<ScreenKeyedItem*>(object->GetNext());
  // At the end of a list the search goes on in the following buckets: an object with id 10 is in
  // bucket 2, so it starts at 3 and skips empty ones.
  for (int b = object->GetId() % kBuckets + 1; b < kBuckets; ++b)
    if (buckets_[b].head()) return static_cast<ScreenKeyedItem*>(buckets_[b].head());
  return nullptr;
}

}  // namespace gui
