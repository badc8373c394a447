#pragma once
// The inventory: the engine's one store of loaded objects, in named sections
// addressed by 16-bit indices, with small lookup caches for materials and geometry.
//
// Every section and cache operation of tInventory takes one recursive mutex: the
// game thread stores player poses while the window thread looks things up, grows
// or clears sections. ForEach holds it across its callbacks, which may look up.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "opal3d/names.h"

namespace opal3d {

constexpr uint16_t kNoIndex = 0xFFFF;
constexpr uint32_t kNoSection = 0xFFFF;

// A growable array of entity pointers with u16 indices and reusable holes.
class tIndexList : public tNamedEntity {
 public:
  tIndexList() = default;
  ~tIndexList() override;
  tIndexList(const tIndexList&) = delete;
  tIndexList& operator=(const tIndexList&) = delete;

  void Init(int n);
  void Free();
  void Reset();
  void Grow(int n);
  // Returns the index, or kNoIndex when the list already holds 65535 entries.
  uint16_t Add(tNamedEntity* entity);
  // Returns the entity that was there, or null for an empty slot or list.
  tNamedEntity* Remove(int index);

  int Capacity() const { return capacity_; }
  int Count() const { return count_; }
  int Last() const { return last_; }
  int Holes() const { return holes_; }
  // Entry at index, null for holes and anything above Last().
  tNamedEntity* At(int index) const {
    return (index >= 0 && index <= last_) ? array_[index] : nullptr;
  }

  static constexpr int kGrowStep = 50;
  static constexpr int kMaxEntries = 65535;

 private:
  int capacity_ = 0;
  int count_ = 0;
  int last_ = -1;
  int holes_ = 0;
  tNamedEntity** array_ = nullptr;
};

// 32 uid -> index entries; a full cache replaces the entry with the fewest hits.
class tInventoryCache {
 public:
  tInventoryCache() { Reset(); }
  virtual ~tInventoryCache() = default;
  virtual void Reset();
  virtual void Insert(uint32_t uid, uint16_t index);
  virtual uint16_t Lookup(uint32_t uid);
  void ZeroCounters() { lookups = hits = inserts = 0; }

  static constexpr int kCapacity = 32;
  struct Entry {
    uint32_t uid;
    uint16_t index;
    uint16_t hits;
  };
  int capacity = kCapacity;
  uint32_t lookups = 0;
  uint32_t hits = 0;
  uint32_t inserts = 0;
  Entry entries[kCapacity];
};

using tInventoryCallback = uint32_t (*)(tNamedEntity* entity);

class tInventoryBase : public tNamedEntity {
 public:
  tInventoryBase() = default;
  ~tInventoryBase() override = default;
  // Calls back for each entry until a call returns 0; returns the last result, 1 if none.
  virtual uint32_t ForEach(uint32_t section, tInventoryCallback callback);
  virtual uint16_t FindIndex(uint32_t section, uint32_t uid);
  virtual uint32_t FindSection(const char* name);

  tIndexList* GetSection(uint32_t section);

 protected:
  tIndexList sections_;
  std::recursive_mutex mutex_;
};

class tInventory : public tInventoryBase {
 public:
  tInventory();
  ~tInventory() override;

  void CreateBaseSections();
  // Returns the index, or kNoIndex when the section is missing or full (the
  // caller then still owns the entity and deletes it).
  uint16_t Store(uint32_t section, tNamedEntity* entity, int owned);
  tNamedEntity* Find(uint32_t section, uint32_t uid);
  uint16_t FindIndexCached(uint32_t section, uint32_t uid);
  tInventoryCache* GetSectionCache(uint32_t section);
  void ClearSection(uint32_t section);
  void ResetSection(uint32_t section, int capacity);
  void ClearAllSections();
  void PurgeTag(uint8_t tag);
  void RemoveDynamicSections();
  void RetargetSection(uint32_t* sectionGlobal, uint32_t id);
  // Adds a new dynamic section named so (or returns the existing one's id).
  uint32_t CreateSection(const char* name);
  // Runs f under the inventory lock (for callers that read several entries at once).
  template <typename F>
  auto Locked(F&& f) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return f();
  }

  uint32_t FirstDynamicSection() const { return firstDynamic_; }

  // Stamped on every stored entity while non-zero; callers set and restore it around a load.
  uint8_t loadTag = 0;

 private:
  void ResetCache(uint32_t section);

  uint32_t baseMade_ = 0;
  uint32_t firstDynamic_ = 0;
  tIndexList geo_;
  tIndexList mat_;
  tIndexList tex_;
  tInventoryCache matCache_;
  tInventoryCache geoCache_;
};

extern tInventory g_Inventory;

// Section ids (kNoSection until made).
extern uint32_t INVGEO, INVMAT, INVTEX, INVANI, INVMTR, INVSTR, INVETR, INVIMG;

// Makes the base and standard sections; returns 1.
int InitInventory();
// Removes the dynamic sections (destroying owned entities), then stops the driver.
void ShutdownEngine();

}  // namespace opal3d
