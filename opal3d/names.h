#pragma once
// Name ids and the base of every object the engine stores in its inventory.
#include <cstdint>

namespace opal3d {

// The engine's 32-bit name id (ELF string hash over signed bytes). Stored ids in
// data files depend on the exact result. An empty name gives 0.
uint32_t NameHash(const char* name);
uint32_t NameToUid(const char* name);

class tNamedEntity {
 public:
  tNamedEntity() = default;
  virtual ~tNamedEntity() = default;
  tNamedEntity(const tNamedEntity&) = default;
  tNamedEntity& operator=(const tNamedEntity&) = default;

  virtual uint32_t GetTypeId() const { return 0; }

  // uid := NameHash(name); keeps the first 15 characters as the printable name.
  void SetName(const char* name);
  const char* GetName() const { return name_; }
  uint32_t GetUid() const { return uid_; }
  void SetUid(uint32_t uid) { uid_ = uid; }
  uint8_t GetLoadTag() const { return loadTag_; }
  void SetLoadTag(uint8_t tag) { loadTag_ = tag; }
  uint8_t GetFlags() const { return flags_; }
  void SetFlags(uint8_t flags) { flags_ = flags; }
  bool IsOwned() const { return (flags_ & kOwned) != 0; }

  static constexpr uint8_t kOwned = 0x01;

 private:
  uint32_t uid_ = 0;
  uint8_t loadTag_ = 0;
  uint8_t flags_ = 0;
  char name_[16] = {};
};

}  // namespace opal3d
