/*
 * Turns hex text lines into a readable report of network messages. DescribeLines splits each line
 * into a direction and bytes, has the protocol's decoder judge them, and appends a heading with
 * the verdict. For an accepted message a Printer visits the decoded fields and writes one line for
 * each, and a frame message then has its replay record unpacked by DescribeRecord. A message that
 * the decoder refuses is a normal result and the report goes on; only text that cannot be read as
 * direction and bytes stops the run.
 */
#include "netmsg.h"

#include <cstdio>
#include <vector>

#include "net/net_protocol.h"
#include "present/replay_frame.h"
#include "textsrc/text_source.h"

namespace netmsg {
namespace {

// One line per field, in the protocol's own order and names.
class Printer : public net::NetFieldVisitor {
 public:
  // Appends to the caller's string, which must outlive the printer.
  explicit Printer(std::string* out) : out_(out) {}
  void Number(std::string_view name, long long value) override { Line(name, std::to_string(value)); }
  // Quoted, so that the limits of the text can be seen in the report.
  void Text(std::string_view name, std::string_view value) override { Line(name, textsrc::Quote(value)); }
  // Prints the length and then the bytes with no gaps: 19 01 00 becomes [3] 190100.
  void Bytes(std::string_view name, std::span<const std::uint8_t> value) override {
    std::string text = "[" + std::to_string(value.size()) + "] ";
    char byte[4];
    for (std::uint8_t b : value) {
      std::snprintf(byte, sizeof byte, "%02x", b);
      text += byte;
    }
    Line(name, text);
  }

 private:
  void Line(std::string_view name, const std::string& value) {
    *out_ += "  ";
    *out_ += name;
    *out_ += " = " + value + "\n";
  }
  std::string* out_;
};

bool ParseHex(std::string_view token, std::uint8_t* out) {
  // Exactly two digits are required, so 5 and 0x19 are both refused; *out is written only on
  // success.
  if (token.size() != 2) return false;
  unsigned value = 0;
  for (char c : token) {
    // Each digit moves the earlier one up four bits: 1F gives 1, then 16 + 15 = 31.
    value <<= 4;
    if (c >= '0' && c <= '9') value |= c - '0';
    else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
    else return false;
  }
  *out = static_cast<std::uint8_t>(value);
  return true;
}

// A frame's replay record through the replay codec, field by field: the stamp, each
// present slot's pose (players with their three words), the events and the pass-arrow
// headings.
void DescribeRecord(std::span<const std::uint8_t> record, std::string* out) {
  // Validation comes before Read, so only a record that passes is unpacked. A refused one adds its
  // reason to the report and does not count as an error.
  const present::ReplayRecordError error = present::ValidateReplayRecord(record, 255);
  if (error != present::ReplayRecordError::kOk) {
    *out += std::string("  record: refused (") + present::ReplayRecordErrorName(error) + ")\n";
    return;
  }
  present::ReplayFrame frame;
  frame.Read(record);
  char line[200];
  std::snprintf(line, sizeof line, "  record: mask = 0x%X, events = %u, frame = %u, game_time = %d\n", frame.mask(),
                frame.event_count(), frame.frame_number(), static_cast<std::int32_t>(frame.game_time()));
  *out += line;
  // The bound is inclusive, so the puck's slot is printed too.
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    // Only slots whose mask bit is set are present, and GetSlot's result is dereferenced without a
    // check, so this test must stay ahead of it. A mask of 0x5 prints slots 0 and 2.
    if ((frame.mask() >> slot & 1u) == 0) continue;
    const game::SnapshotEntry& e = *frame.GetSlot(slot);
    std::snprintf(line, sizeof line,
                  "  record.slot[%d]: x = %d, y = %d, z = %d, animation = 0x%08X, heading = %d, kind = 0x%07X", slot,
                  e.x, e.y, e.z, e.animation, static_cast<std::int32_t>(e.heading), e.flags);
    *out += line;
    if (slot < present::kReplayPlayerSlots) {
      std::snprintf(line, sizeof line, ", lean = 0x%X, animation2 = 0x%08X, blend = 0x%X", e.presentation_word2,
                    e.presentation_word, frame.blend_weight(slot));
      *out += line;
    }
    *out += "\n";
  }
  for (std::uint32_t i = 0; i < frame.event_count(); ++i) {
    const present::ReplayEvent& e = frame.event(i);
    std::snprintf(line, sizeof line,
                  "  record.event[%u]: type = %u, side = %u, parameter = %d, value = %d, source = (%d, %d), players = "
                  "%u %u %u, pairs = %u %u\n",
                  i, e.type, e.side, static_cast<std::int32_t>(e.parameter), static_cast<std::int32_t>(e.value),
                  static_cast<std::int32_t>(e.source_x), static_cast<std::int32_t>(e.source_y), e.players[0],
                  e.players[1], e.players[2], e.pairs[0], e.pairs[1]);
    *out += line;
  }
  if (!frame.arrows().empty()) {
    *out += "  record.arrows:";
    for (const std::uint16_t heading : frame.arrows()) *out += " " + std::to_string(heading);
    *out += "\n";
  }
}

}  // namespace

// Stops at the first unreadable line with its number in *error; the report for the lines before it
// is already in *out.
bool DescribeLines(std::string_view text, std::string* out, std::string* error) {
  int number = 0;
  for (std::string_view raw : textsrc::SplitLines(text)) {
    // Counted before blank lines and comments are skipped, so the number matches the source text.
    ++number;
    std::string_view line = textsrc::Trim(raw);
    // A line that gets past here holds at least one token, which tokens[0] below depends on.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
      std::size_t end = line.find_first_of(" \t", pos);
      if (end == std::string_view::npos) end = line.size();
      // Several blanks in a row give end == pos, and no empty token is stored.
      if (end > pos) tokens.push_back(line.substr(pos, end - pos));
      pos = end + 1;
    }
    net::NetDirection direction;
    if (tokens[0] == "up") {
      direction = net::NetDirection::kUp;
    } else if (tokens[0] == "down") {
      direction = net::NetDirection::kDown;
    } else {
      *error = "line " + std::to_string(number) + ": starts with neither \"up\" nor \"down\"";
      return false;
    }
    // A direction with nothing after it is an empty message and still goes to the decoder; its
    // heading shows "-" for the type and 0 bytes.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      std::uint8_t byte = 0;
      if (!ParseHex(tokens[i], &byte)) {
        *error = "line " + std::to_string(number) + ": \"" + std::string(tokens[i]) + "\" is not a hex byte";
        return false;
      }
      bytes.push_back(byte);
    }
    net::NetMessage message;
    net::DecodeResult result = net::DecodeNetMessage(bytes, direction, message);
    // The type is the first byte in decimal: "down 19 01 00" starts "down 25", then the message's
    // name and "(3 bytes)".
    std::string head = std::string(tokens[0]) + " " + (bytes.empty() ? "-" : std::to_string(bytes[0])) + " " +
                       (bytes.empty() ? "" : net::NetMessageName(bytes[0])) + " (" + std::to_string(bytes.size()) +
                       " bytes): ";
    switch (result.status) {
      case net::DecodeStatus::kAccepted:
        *out += head + "accepted\n";
        {
          // Fields are printed for accepted messages only; the other cases have just a reason.
          Printer printer(out);
          net::VisitNetFields(message, direction, printer);
        }
        if (message.type == net::NetMessageType::kFrame) DescribeRecord(message.record, out);
        break;
      case net::DecodeStatus::kMalformed:
        *out += head + "malformed: " + result.reason + "\n";
        break;
      case net::DecodeStatus::kNotThisDirection:
        *out += head + "ignored: " + result.reason + "\n";
        break;
    }
  }
  return true;
}

}  // namespace netmsg
