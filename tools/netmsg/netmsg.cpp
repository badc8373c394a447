#include "netmsg.h"

#include <cstdio>
#include <vector>

#include "net/net_protocol.h"
#include "textsrc/text_source.h"

namespace netmsg {
namespace {

// One line per field, in the protocol's own order and names.
class Printer : public net::NetFieldVisitor {
 public:
  explicit Printer(std::string* out) : out_(out) {}
  void Number(std::string_view name, long long value) override { Line(name, std::to_string(value)); }
  void Text(std::string_view name, std::string_view value) override { Line(name, textsrc::Quote(value)); }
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
        {
          Printer printer(out);
          net::VisitNetFields(message, direction, printer);
        }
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
