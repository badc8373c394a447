#include "netmsg.h"

#include <cstdio>
#include <vector>

#include "net/net_protocol.h"
#include "textsrc/text_source.h"

namespace netmsg {
namespace {

void Field(std::string* out, const std::string& name, long long value) {
  *out += "  " + name + " = " + std::to_string(value) + "\n";
}

void Text(std::string* out, const std::string& name, std::string_view value) {
  *out += "  " + name + " = " + textsrc::Quote(value) + "\n";
}

void Hex(std::string* out, const std::string& name, std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    text += byte;
  }
  *out += "  " + name + " = [" + std::to_string(bytes.size()) + "] " + text + "\n";
}

void Describe(const net::NetMessage& m, net::NetDirection direction, std::string* out) {
  using T = net::NetMessageType;
  auto entries = [&](bool remote, bool device, bool side, bool name, bool buttons) {
    Field(out, "n", m.count);
    for (int i = 0; i < m.count; ++i) {
      std::string at = "entry[" + std::to_string(i) + "].";
      if (remote) Field(out, at + "remote", m.entries[i].remote);
      if (device) Field(out, at + "device", m.entries[i].device);
      if (side) Field(out, at + "team_side", m.entries[i].team_side);
      if (name) Text(out, at + "name", m.entries[i].name);
      if (buttons) Field(out, at + "buttons", m.entries[i].buttons);
    }
  };
  switch (m.type) {
    case T::kJoinRequest:
      entries(false, true, false, true, false);
      break;
    case T::kJoinAccept:
      Field(out, "capacity", m.capacity);
      Field(out, "period_length", m.period_length);
      entries(true, true, false, false, false);
      Field(out, "home_team", m.home_team);
      Field(out, "away_team", m.away_team);
      break;
    case T::kChooseSide:
      Field(out, "remote", m.remote);
      Field(out, "side_code", m.side_code);
      break;
    case T::kSideRefused:
      Field(out, "remote", m.remote);
      break;
    case T::kStartMatch:
      Hex(out, "rules", m.rules);
      break;
    case T::kReady:
      entries(true, false, false, false, false);
      break;
    case T::kStateLetter:
      Field(out, "letter", m.letter);
      break;
    case T::kFrame:
      Field(out, "goals_side0", m.goals[0]);
      Field(out, "goals_side1", m.goals[1]);
      Field(out, "manpower", m.manpower);
      Field(out, "power_play_left", m.power_play_left);
      Hex(out, "record", m.record);
      break;
    case T::kButtons:
      entries(true, false, false, false, true);
      break;
    case T::kPause:
      if (direction == net::NetDirection::kUp) {
        if (m.has_remote) Field(out, "remote", m.remote);
      } else {
        Field(out, "controller", m.controller);
        Field(out, "phase", m.phase);
        Field(out, "exit_state", m.exit_state);
      }
      break;
    case T::kRoster:
      entries(true, false, true, true, false);
      break;
    case T::kLineProposal:
      Field(out, "side", m.side);
      for (int i = 0; i < 12; ++i) Field(out, "fatigue[" + std::to_string(i) + "]", m.fatigue[i]);
      Field(out, "first_unit", m.unit_or_column);
      Field(out, "chosen_unit", m.chosen_unit);
      Field(out, "chosen_pair", m.chosen_pair);
      break;
    case T::kLineChange:
      Field(out, "side", m.side);
      Field(out, "menu_column", m.unit_or_column);
      Field(out, "chosen_unit", m.chosen_unit);
      Field(out, "chosen_pair", m.chosen_pair);
      break;
    case T::kLineEnd:
      Field(out, "side", m.side);
      break;
    case T::kPhase:
      Field(out, "phase", m.phase);
      if (m.phase == net::kPhaseBetweenPeriods) {
        Field(out, "next_period", m.next_period);
      } else {
        Field(out, "exit_state", m.exit_state);
      }
      break;
    case T::kTables:
      Hex(out, "tables", m.tables);
      break;
    case T::kResume:
      if (direction == net::NetDirection::kDown) {
        Field(out, "phase", m.phase);
        Field(out, "exit_state", m.exit_state);
      }
      break;
    case T::kChat:
      Field(out, "sender", m.sender);
      Text(out, "text", m.text);
      break;
    case T::kCommentary:
      Hex(out, "request", m.commentary);
      break;
    case T::kGameEvent:
      Field(out, "event_type", m.event_type);
      Hex(out, "record", m.event_record);
      Hex(out, "payload", m.event_payload);
      break;
    case T::kLeave:
      if (direction == net::NetDirection::kUp && m.count) entries(true, false, false, false, false);
      break;
    default:
      break;
  }
}

bool ParseHex(std::string_view token, std::uint8_t* out) {
  if (token.size() != 2) return false;
  unsigned value = 0;
  for (char c : token) {
    value <<= 4;
    if (c >= '0' && c <= '9') value |= c - '0';
    else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
    else return false;
  }
  *out = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

bool DescribeLines(std::string_view text, std::string* out, std::string* error) {
  int number = 0;
  for (std::string_view raw : textsrc::SplitLines(text)) {
    ++number;
    std::string_view line = textsrc::Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
      std::size_t end = line.find_first_of(" \t", pos);
      if (end == std::string_view::npos) end = line.size();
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
    std::string head = std::string(tokens[0]) + " " + (bytes.empty() ? "-" : std::to_string(bytes[0])) + " " +
                       (bytes.empty() ? "" : net::NetMessageName(bytes[0])) + " (" + std::to_string(bytes.size()) +
                       " bytes): ";
    switch (result.status) {
      case net::DecodeStatus::kAccepted:
        *out += head + "accepted\n";
        Describe(message, direction, out);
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
