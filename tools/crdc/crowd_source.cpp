/*
 * Converts a crowd cue bank between its readable source and tympan::CueBank. Parsing fills slots
 * and variants directly, but gathers loop slot names and cue events on the side; once all lines
 * are read it resolves the names, lays out the cue table, sequences and events, then validates and
 * links the bank. Formatting walks the finished bank through its indices and prints lines the same
 * parser accepts. Both directions share the first cue number as the base of the cue table.
 */
#include "crdc/crowd_source.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "textsrc/text_source.h"

namespace crdc {

namespace {

// The cue table is indexed from the first cue: cue 50 is entry 0 and cue 176 is entry 126.
constexpr std::uint64_t kFirstCue = 50, kLastCue = 176;

// The whole token must be a number, so "1.5x" is refused. The finite check is needed because
// from_chars accepts "inf" and "nan". *out is left alone on failure.
bool ParseFloat(std::string_view token, float* out) {
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Without a precision, to_chars gives the shortest text that reads back as the same float, so a
// dumped value does not drift when it is built again.
std::string FloatText(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool ParseCrowdSource(std::string_view text, const std::string& name, tympan::CueBank* out, std::string* error) {
  *out = tympan::CueBank{};
  // The transparent comparator lets find take a string_view without building a string first.
  std::map<std::string, std::uint32_t, std::less<>> slot_index;
  struct LoopName {
    std::uint32_t slot;
    std::string name;
    int line;
  };
  // A loopslot may name a slot further down, so the name is kept with its line number and looked
  // up after the last line.
  std::vector<LoopName> loops;
  // Per cue number: its events, in source order.
  struct SourceCue {
    bool exclusive = false;
    std::vector<tympan::CueEvent> events;
    bool ended = false;
  };
  // The map keeps cues sorted by number, so sequences come out in cue order however the source
  // orders them. Its elements also stay in place as others are added, which keeps the cue pointer
  // below valid.
  std::map<std::uint32_t, SourceCue> cues;
  SourceCue* cue = nullptr;
  int number = 0;
  // Reads number at the time of the call, so whoever reports an error must have number set to the
  // line concerned.
  const auto fail = [&](const std::string& why) {
    *error = name + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string_view line : textsrc::SplitLines(text)) {
    ++number;
    line = textsrc::Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> w = textsrc::SplitWords(line);
    std::uint64_t value = 0, level = 0;
    if (w[0] == "ambience") {
      if (w.size() != 4 || w[1] != "volume") return fail("expected 'ambience volume LEVEL VALUE'");
      if (!textsrc::ParseNumber(w[2], tympan::CueBank::kLevels - 1, &level))
        return fail("bad ambience level '" + std::string(w[2]) + "' (0 to 16)");
      if (!textsrc::ParseNumber(w[3], 65535, &value))
        return fail("bad ambience volume '" + std::string(w[3]) + "' (0 to 65535)");
      out->ambience_volume[level] = static_cast<std::uint16_t>(value);
    } else if (w[0] == "slot") {
      if (w.size() < 3) return fail("expected 'slot NAME sound|ambience ... variants ID...'");
      const std::string slot_name(w[1]);
      if (slot_index.count(slot_name)) return fail("slot '" + slot_name + "' is named twice");
      tympan::SoundSlot slot;
      const auto index = static_cast<std::uint32_t>(out->slots.size());
      slot.ambience_slot = index;
      if (w[2] == "ambience")
        slot.kind = tympan::SoundSlot::kAmbienceLoop;
      else if (w[2] != "sound")
        return fail("a slot is 'sound' or 'ambience', not '" + std::string(w[2]) + "'");
      std::size_t i = 3;
      bool variants = false;
      // Options may come in any order before "variants", which takes the rest of the line as sound
      // ids. An option without enough words after it ends in the unexpected-word error.
      while (i < w.size() && !variants) {
        std::int64_t lo = 0, hi = 0;
        if (w[i] == "levels" && i + 2 < w.size()) {
          // The bounds are those of the int8_t fields, so the casts below cannot change a value.
          // Equal bounds are allowed.
          if (!textsrc::ParseSigned(w[i + 1], -128, 127, &lo) || !textsrc::ParseSigned(w[i + 2], -128, 127, &hi) ||
              lo > hi)
            return fail("bad levels '" + std::string(w[i + 1]) + " " + std::string(w[i + 2]) + "'");
          slot.lowest_level = static_cast<std::int8_t>(lo);
          slot.highest_level = static_cast<std::int8_t>(hi);
          i += 3;
        } else if (w[i] == "loopslot" && i + 1 < w.size()) {
          loops.push_back({index, std::string(w[i + 1]), number});
          i += 2;
        } else if (w[i] == "variants") {
          variants = true;
          ++i;
        } else {
          return fail("unexpected '" + std::string(w[i]) + "' (levels LO HI, loopslot NAME, variants ID...)");
        }
      }
      if (!variants || i == w.size()) return fail("a slot needs 'variants' and at least one sound id");
      for (; i < w.size(); ++i) {
        if (!textsrc::ParseNumber(w[i], 0xFFFFFFFFu, &value)) return fail("bad sound id '" + std::string(w[i]) + "'");
        out->variants.push_back(static_cast<std::uint32_t>(value));
        // The ids of all slots lie in one array, back to back in slot order, so the counts alone
        // fix where each run begins: with counts 3 and 2 the second slot's ids start at 3.
        ++slot.variant_count;
      }
      slot_index.emplace(slot_name, index);
      out->slots.push_back(slot);
    } else if (w[0] == "cue") {
      if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "exclusive"))
        return fail("expected 'cue N [exclusive]'");
      // ParseNumber checks only the upper bound, so the lower one is tested here. It must hold,
      // because kFirstCue is later subtracted from the unsigned number.
      if (!textsrc::ParseNumber(w[1], kLastCue, &value) || value < kFirstCue)
        return fail("bad cue number '" + std::string(w[1]) + "' (50 to 176)");
      const auto n = static_cast<std::uint32_t>(value);
      if (cues.count(n)) return fail("cue " + std::to_string(n) + " is written twice");
      cue = &cues[n];
      // The check above leaves "exclusive" as the only possible third word, so the word count is
      // enough.
      cue->exclusive = w.size() == 3;
    } else if (w[0] == "at") {
      if (!cue) return fail("an 'at' line needs a 'cue' line above it");
      if (cue->ended) return fail("nothing may follow the cue's 'end'");
      if (w.size() < 3) return fail("expected 'at T start|stop|level|end ...'");
      tympan::CueEvent e;
      if (!textsrc::ParseNumber(w[1], 0xFFFFFFFFu, &value)) return fail("bad time '" + std::string(w[1]) + "'");
      e.time = static_cast<std::uint32_t>(value);
      // Events may share a time; only going backwards is refused.
      if (!cue->events.empty() && e.time < cue->events.back().time)
        return fail("time " + std::to_string(e.time) + " comes before the event above it");
      std::size_t i = 3;
      // Searches only the slots read so far, so a slot line must stand above the events that use
      // it, unlike the target of a loopslot.
      const auto slot_of = [&](std::string_view slot_name, std::uint32_t* index) {
        const auto it = slot_index.find(slot_name);
        if (it == slot_index.end()) return false;
        *index = it->second;
        return true;
      };
      bool needs_volume = false;
      if (w[2] == "start" || w[2] == "stop" || w[2] == "level") {
        if (w.size() < 4) return fail("'" + std::string(w[2]) + "' needs a slot");
        e.type = w[2] == "start"  ? tympan::CueEvent::kStart
                 : w[2] == "stop" ? tympan::CueEvent::kStop
                                  : tympan::CueEvent::kLevel;
        // Tested before the slot lookup, so in a level event "none" always means no slot, even if
        // a slot has that name.
        if (e.type == tympan::CueEvent::kLevel && w[3] == "none")
          e.parameter = tympan::CueEvent::kNoTag;
        else if (!slot_of(w[3], &e.parameter))
          return fail("unknown slot '" + std::string(w[3]) + "'");
        needs_volume = e.type != tympan::CueEvent::kStop;
        i = 4;
      } else if (w[2] == "end") {
        e.type = tympan::CueEvent::kEnd;
        cue->ended = true;
      } else if (w[2] == "nothing") {
        e.type = tympan::CueEvent::kNothing;
      } else {
        return fail("unknown event '" + std::string(w[2]) + "' (start, stop, level, nothing, end)");
      }
      bool has_volume = false;
      // The rest of the line is read as key and value pairs. For "end" and "nothing" i is still 3,
      // so extra words land here too: "at 10 end fade 5" is refused because fade is not allowed
      // for that type.
      for (; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) return fail("'" + std::string(w[i]) + "' needs a value");
        const std::string_view key = w[i], v = w[i + 1];
        // Each key is tied to the event types that take it; a volume on a stop event falls through
        // to the error below.
        if (key == "vol" && needs_volume) {
          if (!ParseFloat(v, &e.volume)) return fail("bad volume '" + std::string(v) + "'");
          has_volume = true;
        } else if (key == "spread" && e.type == tympan::CueEvent::kStart) {
          if (!ParseFloat(v, &e.spread)) return fail("bad spread '" + std::string(v) + "'");
        } else if (key == "fade" && e.type != tympan::CueEvent::kEnd && e.type != tympan::CueEvent::kNothing) {
          if (!textsrc::ParseNumber(v, 0xFFFFFFFFu, &value)) return fail("bad fade '" + std::string(v) + "'");
          e.fade = static_cast<std::uint32_t>(value);
        } else {
          return fail("unexpected '" + std::string(key) + "' for '" + std::string(w[2]) + "'");
        }
      }
      if (needs_volume && !has_volume) return fail("'" + std::string(w[2]) + "' needs 'vol V'");
      cue->events.push_back(e);
    } else {
      return fail("unknown line '" + std::string(w[0]) + "'");
    }
  }
  // All slots are known now. Setting number back to the loop's own line makes fail name that line
  // and not the last one of the file.
  for (const LoopName& loop : loops) {
    const auto it = slot_index.find(loop.name);
    if (it == slot_index.end()) {
      number = loop.line;
      return fail("unknown loop slot '" + loop.name + "'");
    }
    out->slots[loop.slot].ambience_slot = it->second;
  }
  // The table reaches just to the highest cue used: if that is 60, it gets 60 - 50 + 1 = 11
  // entries. Numbers without a cue keep kNoSequence, and with no cues the table is not touched.
  if (!cues.empty()) out->cues.assign(cues.rbegin()->first - kFirstCue + 1, tympan::CueBank::kNoSequence);
  for (const auto& [n, source] : cues) {
    if (source.events.empty()) {
      *error = name + ": cue " + std::to_string(n) + " has no events";
      return false;
    }
    // Must be read before the push_back below, while the size is still the index the new sequence
    // will get. Events are appended in the same order, so each sequence's events are contiguous.
    out->cues[n - kFirstCue] = static_cast<std::uint32_t>(out->sequences.size());
    tympan::CueSequence sequence;
    sequence.event_count = static_cast<std::uint32_t>(source.events.size());
    sequence.flags = source.exclusive ? tympan::CueSequence::kExclusive : 0;
    out->sequences.push_back(sequence);
    out->events.insert(out->events.end(), source.events.begin(), source.events.end());
  }
  std::string why;
  if (!out->Validate(&why)) {
    *error = name + ": " + why;
    return false;
  }
  // Linking comes after validation. Nothing above sets first_variant or first_event, which
  // FormatCrowdSource needs to find a slot's ids and a sequence's events.
  out->Link();
  return true;
}

// Leaves out zero ambience volumes, levels of 0 0, zero spreads and zero fades, relying on the
// parser to start from the same values. A new non-zero default would have to be matched here. The
// bank's indices are used unchecked, so it must already be parsed or linked.
std::string FormatCrowdSource(const tympan::CueBank& bank) {
  std::string out;
  for (std::size_t level = 0; level < bank.ambience_volume.size(); ++level)
    if (bank.ambience_volume[level] != 0)
      out += "ambience volume " + std::to_string(level) + " " + std::to_string(bank.ambience_volume[level]) + "\n";
  const auto slot_name = [](std::uint32_t index) { return "s" + std::to_string(index); };
  for (std::size_t i = 0; i < bank.slots.size(); ++i) {
    const tympan::SoundSlot& s = bank.slots[i];
    out += "slot " + slot_name(static_cast<std::uint32_t>(i)) + (s.is_ambience() ? " ambience" : " sound");
    if (s.lowest_level != 0 || s.highest_level != 0)
      out += " levels " + std::to_string(s.lowest_level) + " " + std::to_string(s.highest_level);
    // Printed only when it differs from the slot itself, the parser's default. It may name a later
    // slot, which the parser allows.
    if (s.ambience_slot != i) out += " loopslot " + slot_name(s.ambience_slot);
    out += " variants";
    for (std::uint32_t v = 0; v < s.variant_count; ++v) out += " " + std::to_string(bank.variants[s.first_variant + v]);
    out += "\n";
  }
  for (std::size_t c = 0; c < bank.cues.size(); ++c) {
    // A gap in the table is a cue number without a sequence and gets no line.
    if (bank.cues[c] == tympan::CueBank::kNoSequence) continue;
    const tympan::CueSequence& sequence = bank.sequences[bank.cues[c]];
    out += "cue " + std::to_string(c + kFirstCue) + (sequence.exclusive() ? " exclusive" : "") + "\n";
    for (std::uint32_t k = 0; k < sequence.event_count; ++k) {
      const tympan::CueEvent& e = bank.events[sequence.first_event + k];
      out += "at " + std::to_string(e.time);
      switch (e.type) {
        case tympan::CueEvent::kStart:
          out += " start " + slot_name(e.parameter) + " vol " + FloatText(e.volume);
          if (e.spread != 0.0f) out += " spread " + FloatText(e.spread);
          break;
        case tympan::CueEvent::kStop:
          out += " stop " + slot_name(e.parameter);
          break;
        case tympan::CueEvent::kLevel:
          // The no-slot value has to be caught before slot_name, which would turn it into a slot
          // number that does not exist.
          out += " level " + (e.parameter == tympan::CueEvent::kNoTag ? std::string("none") : slot_name(e.parameter)) +
                 " vol " + FloatText(e.volume);
          break;
        case tympan::CueEvent::kNothing:
          out += " nothing";
          break;
        default:
          out += " end";
          break;
      }
      // Mirrors the parser, which refuses a fade on "end" and "nothing".
      if (e.type != tympan::CueEvent::kEnd && e.type != tympan::CueEvent::kNothing && e.fade != 0)
        out += " fade " + std::to_string(e.fade);
      out += "\n";
    }
  }
  return out;
}

}  // namespace crdc
