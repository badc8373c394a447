/*
 * Keeps voices in a singly linked list in the order they were appended; it allocates and frees the
 * nodes but leaves the voices to their holders.
 */
#include "tympan/voice_list.h"

namespace tympan {

void VoiceList::AppendVoice(SoundVoice* voice) {
  auto* node = new VoiceNode{voice, nullptr};
  // The walk follows links rather than nodes, so an empty list needs no special case: the tail is
  // then head_ itself.
  VoiceNode** tail = &head_;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

bool VoiceList::RemoveVoice(SoundVoice* voice) {
  for (VoiceNode** link = &head_; *link; link = &(*link)->next) {
    if ((*link)->voice == voice) {
      VoiceNode* node = *link;
      *link = node->next;
      delete node;
      return true;
    }
  }
  return false;
}

bool VoiceList::Contains(const SoundVoice* voice) const {
  for (VoiceNode* node = head_; node; node = node->next)
    if (node->voice == voice) return true;
  return false;
}

std::size_t VoiceList::Count() const {
  std::size_t count = 0;
  for (VoiceNode* node = head_; node; node = node->next) ++count;
  return count;
}

void VoiceList::Clear() {
  while (head_) {
    VoiceNode* next = head_->next;
    delete head_;
    head_ = next;
  }
}

}  // namespace tympan
