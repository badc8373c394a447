#pragma once
// VoiceList and OwnerList: singly linked lists of voices, one node per entry.
// A renderer plays the voices of its VoiceList; a service owns those of its
// OwnerList. Neither takes a lock: their holders do.
#include <cstddef>

namespace tympan {

class SoundVoice;

struct VoiceNode {
  SoundVoice* voice;
  VoiceNode* next;
};

class VoiceList {
 public:
  VoiceList() = default;
  ~VoiceList() { Clear(); }
  VoiceList(const VoiceList&) = delete;
  VoiceList& operator=(const VoiceList&) = delete;

  // Adds at the tail; duplicates are not looked for.
  void AppendVoice(SoundVoice* voice);
  // Unlinks and frees the first node holding the voice; false when none does.
  bool RemoveVoice(SoundVoice* voice);
  bool Contains(const SoundVoice* voice) const;
  std::size_t Count() const;
  // Frees every node (not the voices).
  void Clear();
  VoiceNode* head() const { return head_; }

 private:
  VoiceNode* head_ = nullptr;
};

// The same list, with the owner's rule: a voice is held at most once.
class OwnerList : public VoiceList {
 public:
  // Adds at the tail unless already held; false when it was.
  bool AddOnce(SoundVoice* voice) {
    if (Contains(voice)) return false;
    AppendVoice(voice);
    return true;
  }
};

}  // namespace tympan
