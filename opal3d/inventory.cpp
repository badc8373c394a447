/*
 * Keeps entities in named sections, which are themselves entries of one index list, and finds them
 * by uid with a linear scan, helped by caches for two sections. Removing an entry leaves a hole
 * instead of shifting the rest, so the other indices stay valid and a later Add can fill the gap.
 * Cached indices go stale when entries leave, so clearing and purging end with a cache reset. The
 * base sections must be made before the dynamic ones, because firstDynamic_ separates the member
 * lists from those on the heap, which get deleted.
 */
#include "opal3d/inventory.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "opal3d/engine_debug.h"
#include "opal3d/render_state.h"

namespace opal3d {

tInventory g_Inventory;
uint32_t INVGEO = kNoSection, INVMAT = kNoSection, INVTEX = kNoSection, INVANI = kNoSection,
         INVMTR = kNoSection, INVSTR = kNoSection, INVETR = kNoSection, INVIMG = kNoSection;

// ---- tIndexList ----

tIndexList::~tIndexList() { std::free(array_); }

void tIndexList::Init(int n) {
  Free();
  if (n >= 1) {
    // The memory must be zeroed, because a null slot is what marks a hole.
    array_ = static_cast<tNamedEntity**>(std::calloc(static_cast<size_t>(n), sizeof(tNamedEntity*)));
    capacity_ = array_ ? n : 0;
  }
}

// Releases only the pointer array. The entities are not deleted, so owned ones must be destroyed
// first.
void tIndexList::Free() {
  std::free(array_);
  array_ = nullptr;
  capacity_ = 0;
  Reset();
}

// Old pointers may remain in the array, but At cannot reach them once last_ is -1.
void tIndexList::Reset() {
  count_ = 0;
  last_ = -1;
  holes_ = 0;
}

void tIndexList::Grow(int n) {
  if (n <= 0) return;
  size_t newCapacity = static_cast<size_t>(capacity_) + static_cast<size_t>(n);
  auto* grown = static_cast<tNamedEntity**>(std::calloc(newCapacity, sizeof(tNamedEntity*)));
  // On failure the old array and capacity stay as they were, which Add notices by testing the
  // capacity again.
  if (!grown) return;
  if (array_) std::memcpy(grown, array_, static_cast<size_t>(capacity_) * sizeof(tNamedEntity*));
  std::free(array_);
  array_ = grown;
  capacity_ = static_cast<int>(newCapacity);
}

uint16_t tIndexList::Add(tNamedEntity* entity) {
  if (count_ >= kMaxEntries) return kNoIndex;  // indices are u16 and 0xFFFF means none
  // count_ + holes_ equals last_ + 1. Without holes, room by count therefore means room at the
  // end, and with holes the entry goes into an existing slot.
  if (count_ >= capacity_) {
    // The first allocation of an empty list is silent; only later growth is reported.
    if (capacity_ != 0) {
      std::string name = GetName();
      EngineDebugPrint("tIndexList warning: '", name.c_str(), "' resize.\n");
    }
    Grow(kGrowStep);
    if (count_ >= capacity_) return kNoIndex;
  }
  int index;
  if (holes_ != 0) {
    // The lowest hole is filled first.
    index = 0;
    while (index < last_ && array_[index] != nullptr) ++index;
    --holes_;
  } else {
    index = ++last_;
  }
  array_[index] = entity;
  ++count_;
  return static_cast<uint16_t>(index);
}

tNamedEntity* tIndexList::Remove(int index) {
  if (last_ == -1 || index < 0 || index > last_) return nullptr;
  tNamedEntity* old = array_[index];
  if (!old) return nullptr;
  array_[index] = nullptr;
  --count_;
  if (count_ == 0) {
    last_ = -1;
    holes_ = 0;
  } else if (index != last_) {
    ++holes_;
  } else {
    // Trailing holes are dropped, so last_ again names a used slot. With entries at 0 and 3 and
    // holes at 1 and 2, removing 3 takes holes_ from 2 to 0 and last_ to 0.
    int i = index - 1;
    while (i >= 0 && array_[i] == nullptr) {
      --holes_;
      --i;
    }
    last_ = i;
  }
  return old;
}

// ---- tInventoryCache ----

void tInventoryCache::Reset() {
  for (Entry& e : entries) e = Entry{0, kNoIndex, 0};
}

uint16_t tInventoryCache::Lookup(uint32_t uid) {
  ++lookups;
  for (Entry& e : entries) {
    // The index test is needed because empty entries hold uid 0 and would otherwise match a search
    // for it.
    if (e.uid == uid && e.index != kNoIndex) {
      ++e.hits;
      ++hits;
      return e.index;
    }
  }
  return kNoIndex;
}

void tInventoryCache::Insert(uint32_t uid, uint16_t index) {
  int slot = -1;
  for (int i = 0; i < kCapacity && slot < 0; ++i)
    if (entries[i].index == kNoIndex) slot = i;
  if (slot < 0) {
    slot = 0;
    // The strict comparison gives ties to the lowest slot.
    for (int i = 1; i < kCapacity; ++i)
      if (entries[i].hits < entries[slot].hits) slot = i;
  }
  ++inserts;
  entries[slot] = Entry{uid, index, 0};
}

// ---- tInventoryBase ----

tIndexList* tInventoryBase::GetSection(uint32_t section) {
  // No lock is taken here, so a caller that goes on to use the list should already hold the mutex.
  if (section == kNoSection) return nullptr;
  return static_cast<tIndexList*>(sections_.At(static_cast<int>(section)));
}

uint32_t tInventoryBase::ForEach(uint32_t section, tInventoryCallback callback) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tIndexList* list = GetSection(section);
  uint32_t result = 1;
  if (!list) return result;
  // Last() and the slot are read afresh on each pass, so the loop copes with a callback that adds
  // or removes entries.
  for (int i = 0; i <= list->Last(); ++i) {
    tNamedEntity* e = list->At(i);
    if (!e) continue;
    result = callback(e);
    if (result == 0) break;
  }
  return result;
}

uint16_t tInventoryBase::FindIndex(uint32_t section, uint32_t uid) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tIndexList* list = GetSection(section);
  if (!list) return kNoIndex;
  // When several entries share a uid, the one with the lowest index is returned.
  for (int i = 0; i <= list->Last(); ++i) {
    tNamedEntity* e = list->At(i);
    if (e && e->GetUid() == uid) return static_cast<uint16_t>(i);
  }
  return kNoIndex;
}

uint32_t tInventoryBase::FindSection(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uint32_t uid = NameToUid(name);
  for (int i = 0; i <= sections_.Last(); ++i) {
    tNamedEntity* e = sections_.At(i);
    if (e && e->GetUid() == uid) return static_cast<uint32_t>(i);
  }
  return kNoSection;
}

// ---- tInventory ----

tInventory::tInventory() = default;

tInventory::~tInventory() {
  // At exit only the section arrays go; dynamic section lists are released too so
  // that leak checkers stay quiet.
  for (int i = static_cast<int>(firstDynamic_); baseMade_ && i <= sections_.Last(); ++i)
    delete sections_.Remove(i);
}

void tInventory::CreateBaseSections() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (baseMade_) return;
  // Init forgets whatever the list held, so no section may be created before this point.
  sections_.Init(15);
  geo_.SetName("INVGEO");
  mat_.SetName("INVMAT");
  tex_.SetName("INVTEX");
  INVGEO = sections_.Add(&geo_);
  INVMAT = sections_.Add(&mat_);
  INVTEX = sections_.Add(&tex_);
  // With the three base lists at 0 to 2, this becomes 3.
  firstDynamic_ = static_cast<uint32_t>(sections_.Last() + 1);
  baseMade_ = 1;
}

uint32_t tInventory::CreateSection(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uint32_t id = FindSection(name);
  if (id != kNoSection) return id;
  auto* list = new tIndexList;
  list->SetName(name);
  uint16_t index = sections_.Add(list);
  if (index == kNoIndex) {
    // Add did not take the list, so nothing else would free it.
    delete list;
    return kNoSection;
  }
  return index;
}

uint16_t tInventory::Store(uint32_t section, tNamedEntity* entity, int owned) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tIndexList* list = GetSection(section);
  if (!list || !entity) return kNoIndex;
  // The old flags are kept so that a failed store gives the entity back with its ownership bit as
  // it was.
  uint8_t flags = entity->GetFlags();
  entity->SetFlags(owned ? (flags | tNamedEntity::kOwned) : (flags & ~tNamedEntity::kOwned));
  if (loadTag) entity->SetLoadTag(loadTag);
  uint16_t index = list->Add(entity);
  if (index == kNoIndex) {
    entity->SetFlags(flags);
    EngineDebugPrint("Opal3D warning: section '", list->GetName(), "' is full; '", entity->GetName(),
                     "' not stored.\n");
  }
  return index;
}

tInventoryCache* tInventory::GetSectionCache(uint32_t section) {
  if (section == kNoSection) return nullptr;
  if (section == INVMAT) return &matCache_;
  if (section == INVGEO) return &geoCache_;
  return nullptr;
}

uint16_t tInventory::FindIndexCached(uint32_t section, uint32_t uid) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tInventoryCache* cache = GetSectionCache(section);
  if (!cache) return FindIndex(section, uid);
  uint16_t index = cache->Lookup(uid);
  if (index != kNoIndex) return index;
  index = FindIndex(section, uid);
  // Misses are not remembered, so an entity stored later under this uid is found without a cache
  // reset.
  if (index != kNoIndex) cache->Insert(uid, index);
  return index;
}

tNamedEntity* tInventory::Find(uint32_t section, uint32_t uid) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uint16_t index = FindIndexCached(section, uid);
  if (index == kNoIndex) return nullptr;
  // The lock is still held, so no other inventory operation can move or remove the entry between
  // finding its index and reading it.
  tIndexList* list = GetSection(section);
  return list ? list->At(index) : nullptr;
}

void tInventory::ResetCache(uint32_t section) {
  if (tInventoryCache* cache = GetSectionCache(section)) {
    cache->Reset();
    cache->ZeroCounters();
  }
}

void tInventory::ClearSection(uint32_t section) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  tIndexList* list = GetSection(section);
  if (!list) return;
  // Only owned entities are deleted; the others are merely forgotten when the list is reset below.
  // Last() can drop to -1 during the loop, which ends it.
  for (int i = 0; i <= list->Last(); ++i) {
    tNamedEntity* e = list->At(i);
    if (e && e->IsOwned()) delete list->Remove(i);
  }
  // Arrays of up to 10 slots are kept for reuse, larger ones are released.
  if (list->Capacity() > 10) list->Free();
  else list->Reset();
  ResetCache(section);
}

void tInventory::ResetSection(uint32_t section, int capacity) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Owned entities must be destroyed first, since Init would drop the only pointers the list has
  // to them.
  ClearSection(section);
  if (tIndexList* list = GetSection(section)) list->Init(capacity);
}

void tInventory::ClearAllSections() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (int i = 0; i <= sections_.Last(); ++i)
    if (sections_.At(i)) ClearSection(static_cast<uint32_t>(i));
}

void tInventory::PurgeTag(uint8_t tag) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (int s = 0; s <= sections_.Last(); ++s) {
    auto* list = static_cast<tIndexList*>(sections_.At(s));
    if (!list) continue;
    for (int i = 0; i <= list->Last(); ++i) {
      tNamedEntity* e = list->At(i);
      // Each entity with the tag leaves its section, but one that is not owned lives on, and its
      // holder must free it.
      if (e && e->GetLoadTag() == tag) {
        list->Remove(i);
        if (e->IsOwned()) delete e;
      }
    }
    ResetCache(static_cast<uint32_t>(s));
  }
}

void tInventory::RemoveDynamicSections() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Entities go before their lists, because a list's destructor frees only its pointer array.
  ClearAllSections();
  if (!baseMade_) return;
  for (int i = static_cast<int>(firstDynamic_); i <= sections_.Last(); ++i) delete sections_.Remove(i);
  // Ids of deleted sections are cleared so that they cannot address a section made later at the
  // same index.
  for (uint32_t* id : {&INVANI, &INVMTR, &INVSTR, &INVETR, &INVIMG})
    if (*id != kNoSection && *id >= firstDynamic_) *id = kNoSection;
}

void tInventory::RetargetSection(uint32_t* sectionGlobal, uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A cache belongs to the global's current value, not to a particular list. Without the reset,
  // indices from the old section would be used to read the new one.
  ResetCache(*sectionGlobal);
  *sectionGlobal = id;
}

int InitInventory() {
  g_Inventory.CreateBaseSections();
  struct Named {
    const char* name;
    uint32_t* id;
  };
  // CreateSection returns the id of an existing section, so a repeated call keeps the same ids.
  for (Named n : {Named{"INVANI", &INVANI}, Named{"INVMTR", &INVMTR}, Named{"INVSTR", &INVSTR},
                  Named{"INVETR", &INVETR}, Named{"INVIMG", &INVIMG}})
    *n.id = g_Inventory.CreateSection(n.name);
  return 1;
}

void ShutdownEngine() {
  // The driver must still be running here, because entities such as materials release driver
  // objects in their destructors.
  g_Inventory.RemoveDynamicSections();
  ShutdownRenderDriver();
}

}  // namespace opal3d
