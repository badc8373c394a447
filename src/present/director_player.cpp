/*
 * Runs the director's byte-code one opcode at a time and turns it into events on the host's bus.
 * Give names a sequence, Start finds its offset in the index, and Step feeds opcodes to Execute
 * until one waits, ends the sequence or fails; after a wait the cursor stands where the next Step
 * resumes. The current event record and the skip flag live in the host, so what one opcode does to
 * them reaches later ones. The timed player adds one opcode and a queue whose due entries move the
 * cursor.
 */
#include "present/director_player.h"

#include "core/event_catalogue.h"

namespace present {

namespace {

// The subject byte: a subject code over the kept side bit.
std::uint8_t Subject(std::uint8_t flags, std::uint32_t code) {
  return static_cast<std::uint8_t>(((code & 127u) << 1) | (flags & 1u));
}

}  // namespace

// Keeps a view, not a copy, so the bytes must outlive their use here. Cursor, state and stack are
// not reset.
void SequencePlayer::SetImage(std::span<const std::uint8_t> image, std::size_t index_offset) {
  image_ = image;
  index_offset_ = index_offset;
}

// Little-endian. On false the cursor and the value are unchanged; Execute turns that into Fail and
// Start into Stop.
bool SequencePlayer::Read(int bytes, std::uint32_t* value) {
  if (cursor + bytes > image_.size()) return false;
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{image_[cursor + i]} << (8 * i);
  cursor += bytes;
  *value = v;
  return true;
}

// Returns true so that "return Fail()" sets the error state and stops Step at once.
bool SequencePlayer::Fail() {
  state = kPlayerError;
  return true;
}

// Only records the request; the cursor moves in Start. The depth is cleared here because Start
// does not clear it.
void SequencePlayer::Give(std::uint16_t id) {
  sequence = id;
  depth = 0;
  state = kPlayerStartPending;
}

void SequencePlayer::Stop() {
  state = kPlayerIdle;
  depth = 0;
}

// Any state but idle, even a wait or an error, begins again at the first opcode. kNoSequence fails
// the range check and ends idle.
void SequencePlayer::Start() {
  if (state == kPlayerIdle) return;
  if (image_.empty() || sequence >= kSequenceCount) {
    Stop();
    return;
  }
  const std::size_t entry = index_offset_ + 2u * sequence;
  cursor = entry;
  std::uint32_t start = 0;
  if (!Read(2, &start)) {
    Stop();
    return;
  }
  cursor = start;
  host_->OnEntered(cursor);
  state = kPlayerRunning;
  Step();
}

void SequencePlayer::Step() {
  for (int n = 0;; ++n) {
    // Bounds a loop of opcodes that never waits, which would otherwise hang the caller.
    if (n >= kMaxStepOpcodes) {
      host_->LogOnce("a sequence ran 1024 opcodes without waiting; it is stopped");
      state = kPlayerError;
      return;
    }
    if (cursor >= image_.size()) {
      state = kPlayerError;
      return;
    }
    const std::uint8_t op = image_[cursor++];
    if (Execute(op)) return;
  }
}

void SequencePlayer::PostCopy(std::uint8_t type, std::uint16_t parameter, bool subject, std::uint8_t s) {
  core::EvtMan* bus = host_->Bus();
  if (bus == nullptr) return;
  core::GameEvent* e = core::NewEventCopy(*bus, host_->CurrentEvent(), type, kDirectorPriority);
  e->team = parameter;
  if (subject) e->flags = Subject(e->flags, s);
  host_->OnPosted(*e);
  bus->Post(e);
}

bool SequencePlayer::Execute(std::uint8_t op) {
  std::uint8_t& skip = host_->SkipFlag();
  // Ages the skip flag: opcode 29 leaves it at 1, the following opcode raises it to 2, and the
  // check after the switch then acts. Stopping at 255 keeps it from wrapping to 0, which means no
  // skip.
  if (skip > 0 && skip < 255) ++skip;
  core::EvtMan* bus = host_->Bus();
  core::GameEventRecord& current = host_->CurrentEvent();
  std::uint32_t a = 0, b = 0, c = 0, d = 0;
  auto post = [&](core::GameEvent* e) {
    if (bus == nullptr) return;
    host_->OnPosted(*e);
    bus->Post(e);
  };
  // Hands over the current event as the source, while opcodes 1, 9 and 35 pass a blank record.
  // Without a bus it gives null, but the operands have been read, so the cursor still advances.
  auto copy = [&](std::uint32_t type) -> core::GameEvent* {
    if (bus == nullptr) return nullptr;
    return core::NewEventCopy(*bus, current, type, kDirectorPriority);
  };
  switch (op) {
    case 0: {
      if (!Read(1, &a) || !Read(2, &b) || !Read(1, &c)) return Fail();
      if (core::GameEvent* e = copy(a)) {
        e->team = static_cast<std::uint16_t>(b);
        e->flags = Subject(e->flags, c);
        post(e);
      }
      break;
    }
    case 1: {
      if (!Read(1, &a) || !Read(4, &b) || !Read(1, &c) || !Read(1, &d)) return Fail();
      // A network client's camera frames what its server's director chose: the server
      // sends each camera request on, and the client asks for none of its own (its game
      // posts none of the events its sequences answer, so they would fall behind).
      const bool camera = a == core::kEvtCameraRequest;
      if (bus != nullptr && !(camera && host_->IsNetClient())) {
        core::GameEvent* e = core::NewEventCopy(*bus, core::GameEventRecord{}, a, kDirectorPriority);
        e->param5 = b;
        const std::uint32_t s = c != 0 ? c : 1;
        e->team = static_cast<std::uint16_t>(s);
        e->flags = static_cast<std::uint8_t>((s << 1) | (e->flags & 1u));
        e->param6 = (e->param6 & ~0xFFu) | d;
        if (camera && host_->IsNetServer()) {
          // The sent copy carries the presented event's players and side, so the
          // client resolves the request's subject to the same player.
          core::GameEvent sent;
          current.CopyFieldsTo(&sent);
          sent.type = e->type;
          sent.priority = e->priority;
          sent.listener_mask = e->listener_mask;
          sent.param5 = e->param5;
          sent.team = e->team;
          sent.flags = static_cast<std::uint8_t>((s << 1) | (current.flags & 1u));
          sent.param6 = (current.param6 & ~0xFFu) | d;
          host_->SendToPeers(sent);
        }
        post(e);
      }
      // Cleared even when nothing was posted, as for a camera request on a network client.
      host_->ClearSeen(0);
      break;
    }
    case 2:
    case 3:
    case 12:
    case 26:
    case 32: {
      if (!Read(1, &a) || !Read(2, &b)) return Fail();
      if (!(a == 174 && host_->IsNetClient())) {
        if (core::GameEvent* e = copy(a)) {
          e->team = static_cast<std::uint16_t>(b);
          if (a == 181 && b >= 1) e->slots[0] = host_->SpareByte(b);
          post(e);
        }
      }
      if (op == 2) host_->ClearSeen(1);
      if (op == 26) host_->ClearSeen(2);
      break;
    }
    case 4:
      if (!Read(2, &a)) return Fail();
      break;
    case 6:
      if (depth == 0) {
        state = kPlayerIdle;
        return true;
      }
      --depth;
      cursor = stack[depth];
      break;
    case 7:
      if (!Read(2, &a)) return Fail();
      cursor = a;
      host_->OnEntered(cursor);
      break;
    case kOpCondition: {
      if (!Read(1, &a)) return Fail();
      const ConditionInfo& info = Condition(static_cast<std::uint8_t>(a));
      if (info.name == nullptr) break;  // not evaluated: the cursor stays after Q
      if (!Read(1, &b)) return Fail();
      if (info.padded && !Read(2, &c)) return Fail();
      bool truth = false;
      switch (a) {
        case 14:
          truth = b == 0;
          break;
        case 15:
          truth = (b == 1 && (current.flags & 1) == 0) || (b == 2 && (current.flags & 1) == 1);
          break;
        case 20:
          truth = current.type == b;
          break;
        default:
          truth = host_->MatchCondition(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
          break;
      }
      // The distance counts from its own byte: at offset 100 with value 6, a false condition goes
      // to 106 and a true one to 101.
      const std::size_t k_at = cursor;
      if (!Read(1, &d)) return Fail();
      if (!truth) cursor = k_at + d;
      break;
    }
    case 9: {
      if (!Read(1, &a) || !Read(1, &b) || !Read(2, &c)) return Fail();
      if (bus != nullptr) {
        core::GameEvent* e = core::NewEventCopy(*bus, core::GameEventRecord{}, a, kDirectorPriority);
        e->listener_mask = 32;
        e->team = static_cast<std::uint16_t>(b);
        // The operand is signed and loses its last digit before scaling: 125 gives 12 * 60 = 720,
        // and -15 gives -60.
        e->param5 = static_cast<std::uint32_t>(static_cast<std::int16_t>(c) / 10 * 60);
        post(e);
      }
      break;
    }
    case 10: {
      if (!Read(1, &a) || !Read(2, &b) || !Read(2, &c) || !Read(1, &d)) return Fail();
      if (!host_->IsNetClient()) {
        if (core::GameEvent* e = copy(a)) {
          e->param4 = static_cast<std::uint16_t>(b);
          e->game_time = static_cast<std::int32_t>(c / 10);
          e->flags = Subject(e->flags, d);
          if (host_->IsNetServer()) host_->SendToPeers(*e);
          post(e);
        }
      }
      host_->ClearSeen(6);
      break;
    }
    case 11: {
      if (!Read(1, &a) || !Read(2, &b) || !Read(1, &c) || !Read(1, &d)) return Fail();
      if (core::GameEvent* e = copy(a)) {
        if (a == 155)
          e->game_time = static_cast<std::int32_t>((b / 10 * 1000u) << 16);
        else if (a == 149)
          e->slots[0] = host_->ResolveSubject(b);
        else
          e->team = static_cast<std::uint16_t>(b);
        // High byte first, unlike Read's order: 2 and 5 give 517.
        e->value = static_cast<std::uint16_t>(c * 256 + d);
        post(e);
      }
      break;
    }
    case 13:
      if (!Read(2, &a)) return Fail();
      // Dividing first drops the last digit: 25 gives 60, and anything below 10 gives 0.
      counter = static_cast<std::int32_t>(a / 10 * 30);
      state = kPlayerWaitTime;
      return true;
    case 16:
      if (!Read(2, &a)) return Fail();
      // The stack holds five return offsets; a sixth nested call is an error rather than a write
      // past the array.
      if (depth >= kCallDepth) return Fail();
      stack[depth++] = cursor;
      cursor = a;
      host_->OnEntered(cursor);
      break;
    case 17:
      state = kPlayerWaitNext;
      return true;
    case 21: {
      const std::size_t k_at = cursor;
      if (!Read(1, &a)) return Fail();
      cursor = k_at + a;
      break;
    }
    case 23:
    case 24: {
      std::uint32_t p = 0, m = 0;
      if (!Read(1, &a) || !Read(2, &b) || !Read(1, &p) || !Read(1, &m)) return Fail();
      // Changes the host's current event itself, so the chosen side and subject also reach events
      // that later opcodes copy from it. A p other than 1 or 2 keeps the side.
      if (p == 1) current.flags &= 0xFE;
      if (p == 2) current.flags |= 1;
      const bool t = (current.flags & 1) != 0;
      if (!t && m == 1) {
        current.slots[0] = host_->StoryPlayer(0);
        current.flags = Subject(current.flags, 37);
      } else if (!t && m == 2) {
        // param3 holds a byte per side: side 0 replaces the low one here, side 1 the high one
        // below.
        current.param3 = static_cast<std::uint16_t>((current.param3 & 0xFF00u) | host_->StoryPlayer(1));
        current.flags = Subject(current.flags, 27);
      } else if (!t && m == 3) {
        // Subject code 10 on side 0, as Subject would pack it; 23 below is code 11 on side 1.
        current.flags = 20;
      } else if (t && m == 1) {
        current.slots[0] = host_->StoryPlayer(2);
        current.flags = Subject(current.flags, 38);
      } else if (t && m == 2) {
        current.param3 = static_cast<std::uint16_t>((current.param3 & 0x00FFu) | (host_->StoryPlayer(3) << 8));
        current.flags = Subject(current.flags, 28);
      } else if (t && m == 3) {
        current.flags = 23;
      }
      if (core::GameEvent* e = copy(op == 23 ? 198 : 180)) {
        e->param4 = static_cast<std::uint16_t>(a);
        e->game_time = static_cast<std::int32_t>(b / 10);
        post(e);
      }
      if (op == 24) host_->ClearSeen(1);
      break;
    }
    case 25:
      if (!Read(1, &a)) return Fail();
      awaited = a;
      counter = 1350;
      state = kPlayerWaitEvent;
      return true;
    case kOpRandom: {
      if (!Read(1, &a) || a == 0) return Fail();
      const std::size_t table = cursor;
      // Entries are two-byte offsets from the image's start: with the table at 50, a draw of 2
      // reads the one at 54.
      cursor = table + 2 * host_->RandomRange(a);
      if (!Read(2, &b)) return Fail();
      cursor = b;
      break;
    }
    case kOpChoose: {
      if (!Read(1, &a) || a == 0) return Fail();
      const std::size_t m_at = cursor;
      if (!Read(1, &b)) return Fail();
      // The second operand is the distance from its own byte to the address table: at 50 with
      // value 4, a draw of 2 reads the entry at 58.
      cursor = m_at + b + 2 * host_->RandomRange(a);
      if (!Read(2, &c)) return Fail();
      cursor = c;
      skip = 1;
      break;
    }
    case 31: {
      if (!Read(1, &a) || !Read(2, &b) || !Read(2, &c) || !Read(1, &d)) return Fail();
      if (core::GameEvent* e = copy(a)) {
        e->team = static_cast<std::uint16_t>(b);
        e->param4 = static_cast<std::uint16_t>(c);
        e->flags = static_cast<std::uint8_t>((e->flags & 0xFE) | (d & 1));
        post(e);
      }
      break;
    }
    case 35: {
      if (!Read(1, &a)) return Fail();
      if (bus != nullptr) post(core::NewEventCopy(*bus, core::GameEventRecord{}, a, kDirectorPriority));
      host_->ClearSeen(5);
      break;
    }
    default:
      return Fail();
  }
  // The first event opcode of a chosen alternative: its skip byte jumps past the block.
  if (skip > 1) {
    // The distance counts from the skip byte itself. Opcodes that return inside the switch do not
    // get here, so the flag stays raised for a later one.
    const std::size_t k_at = cursor;
    if (!Read(1, &a)) return Fail();
    cursor = k_at + a;
    skip = 0;
  }
  return false;
}

// A ring whose tail is the last used slot, so all 25 can fill; it is full when the slot after tail
// is head. Entries keep the order of scheduling, not of their times.
void TimedSequencePlayer::Schedule(std::size_t start, std::uint16_t first, std::uint16_t last) {
  if (head == kEmpty) {
    head = tail = 0;
  } else {
    const std::uint16_t next = static_cast<std::uint16_t>((tail + 1) % kQueueSize);
    if (next == head) {
      host_->LogOnce("the timed queue is full; a timed entry is dropped");
      return;
    }
    tail = next;
  }
  queue[tail] = TimedEntry{first, last, start};
}

// Only the head is examined, so an entry waits behind an earlier one whose window has not opened.
// At 95, an entry for 80 to 90 is dropped and a next one for 90 to 100 is taken; both ends count.
// State and depth stay as they were.
bool TimedSequencePlayer::TakeDue(std::int32_t now) {
  while (head != kEmpty) {
    const TimedEntry entry = queue[head];
    if (now < entry.first) return false;
    if (head == tail)
      head = tail = kEmpty;
    else
      head = static_cast<std::uint16_t>((head + 1) % kQueueSize);
    if (now <= entry.last) {
      cursor = entry.start;
      host_->OnEntered(cursor);
      return true;
    }
  }
  return false;
}

int TimedSequencePlayer::QueuedCount() const {
  if (head == kEmpty) return 0;
  // Adding the size keeps the difference positive after a wrap: head 23 and tail 1 give 4 entries.
  return (tail + kQueueSize - head) % kQueueSize + 1;
}

// Opcode 18 never reaches the base class, so it neither ages the shared skip flag nor consumes a
// skip byte.
bool TimedSequencePlayer::Execute(std::uint8_t op) {
  if (op != 18) return SequencePlayer::Execute(op);
  std::uint32_t a = 0, m1 = 0, s1 = 0, m2 = 0, s2 = 0;
  if (!Read(2, &a) || !Read(1, &m1) || !Read(1, &s1) || !Read(1, &m2) || !Read(1, &s2)) return Fail();
  Schedule(a, static_cast<std::uint16_t>(m1 * 60 + s1), static_cast<std::uint16_t>(m2 * 60 + s2));
  return false;
}

std::int32_t PeriodSecondsOf(std::int32_t period_length, std::int32_t game_time) {
  // 6552 is about a tenth in 16.16, so 9.95 seconds elapsed count as 10. Unsigned arithmetic
  // avoids signed overflow.
  const std::uint32_t v = static_cast<std::uint32_t>(period_length) + 6552u - static_cast<std::uint32_t>(game_time);
  return static_cast<std::int32_t>(v) >> 16;
}

}  // namespace present
