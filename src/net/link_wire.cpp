/*
 * Turns the join handshake, the session finder's datagrams and the system messages into bytes and
 * back. Each writer fills the caller's span through a ByteWriter and ends in Finish, so too small
 * a span yields 0 instead of a length. Each reader checks the size, and the magic where the layout
 * has one, and returns a struct only if everything fits, otherwise nullopt. Names are cut on the
 * way out to leave room for a NUL and go through CleanName on the way in.
 */
#include "net/link_wire.h"

namespace net {
namespace {

// A text field of n bytes that must hold a NUL; the text before it, cleaned.
bool ReadNameField(core::ByteReader& reader, std::size_t n, std::string* out) {
  std::span<const std::uint8_t> field = reader.View(n);
  // A view of another length means the packet ended inside the field; the scan below needs all n
  // bytes.
  if (field.size() != n) return false;
  std::size_t length = 0;
  while (length < n && field[length] != 0) ++length;
  // A field without a NUL is refused, not cut. From here on length is below n, so the cut at n - 1
  // never shortens the text.
  if (length == n) return false;
  *out = CleanName(std::string_view(reinterpret_cast<const char*>(field.data()), length), n - 1);
  return true;
}

std::size_t Finish(const core::ByteWriter& writer) { return writer.overflowed() ? 0 : writer.size(); }

}  // namespace

std::string CleanName(std::string_view text, std::size_t max) {
  std::string out(text.substr(0, std::min(text.size(), max)));
  for (char& c : out) {
    // char may be signed: without the cast a byte such as 0xE9 would be negative, compare below
    // 0x20 and become '?'. Bytes from 0x80 up pass unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

std::size_t WriteHello(std::span<std::uint8_t> out, const Guid& application, std::uint16_t version,
                       std::string_view short_name, std::string_view long_name) {
  core::ByteWriter writer(out);
  writer.U8(static_cast<std::uint8_t>(ControlKind::kHello));
  writer.U32(kControlMagic);
  writer.Bytes(application.data(), application.size());
  writer.U16(version);
  // Cut to one less than the field, since ReadNameField insists on a NUL: a 20-character short
  // name goes out as 15 characters.
  writer.FixedString(short_name.substr(0, std::min(short_name.size(), kShortNameField - 1)), kShortNameField);
  writer.FixedString(long_name.substr(0, std::min(long_name.size(), kLongNameField - 1)), kLongNameField);
  return Finish(writer);
}

std::size_t WriteWelcome(std::span<std::uint8_t> out, std::uint16_t version, std::uint32_t player_id,
                         std::uint32_t max_players) {
  core::ByteWriter writer(out);
  writer.U8(static_cast<std::uint8_t>(ControlKind::kWelcome));
  writer.U32(kControlMagic);
  writer.U16(version);
  writer.U32(player_id);
  writer.U32(max_players);
  return Finish(writer);
}

std::size_t WriteRefusal(std::span<std::uint8_t> out, std::uint16_t version, RefusalReason reason) {
  core::ByteWriter writer(out);
  writer.U8(static_cast<std::uint8_t>(ControlKind::kRefusal));
  writer.U32(kControlMagic);
  writer.U16(version);
  writer.U8(static_cast<std::uint8_t>(reason));
  return Finish(writer);
}

std::optional<ControlPacket> ReadControl(std::span<const std::uint8_t> bytes) {
  core::ByteReader reader(bytes);
  ControlPacket packet;
  std::uint8_t kind = reader.U8();
  // The kind is acted on only once the magic matches; ok() refuses input too short for these first
  // five bytes.
  if (reader.U32() != kControlMagic || !reader.ok()) return std::nullopt;
  switch (kind) {
    case static_cast<std::uint8_t>(ControlKind::kHello):
      // The exact size is tested before the fields are read, so a packet with bytes added after
      // the names is refused too.
      if (bytes.size() != kHelloSize) return std::nullopt;
      packet.kind = ControlKind::kHello;
      reader.Bytes(packet.application.data(), packet.application.size());
      packet.version = reader.U16();
      if (!ReadNameField(reader, kShortNameField, &packet.short_name) ||
          !ReadNameField(reader, kLongNameField, &packet.long_name)) {
        return std::nullopt;
      }
      break;
    case static_cast<std::uint8_t>(ControlKind::kWelcome):
      if (bytes.size() != kWelcomeSize) return std::nullopt;
      packet.kind = ControlKind::kWelcome;
      packet.version = reader.U16();
      packet.player_id = reader.U32();
      packet.max_players = reader.U32();
      break;
    case static_cast<std::uint8_t>(ControlKind::kRefusal): {
      if (bytes.size() != kRefusalSize) return std::nullopt;
      packet.kind = ControlKind::kRefusal;
      packet.version = reader.U16();
      std::uint8_t reason = reader.U8();
      // Tested before the cast, so the packet's reason is one of the three enumerators; 0 or 4
      // refuses the whole packet.
      if (reason < 1 || reason > 3) return std::nullopt;
      packet.reason = static_cast<RefusalReason>(reason);
      break;
    }
    default:
      return std::nullopt;
  }
  if (!reader.ok() || reader.remaining() != 0) return std::nullopt;
  return packet;
}

std::size_t WriteFinderQuery(std::span<std::uint8_t> out, const FinderQuery& query) {
  core::ByteWriter writer(out);
  writer.U32(kQueryMagic);
  writer.U16(query.version);
  writer.Bytes(query.application.data(), query.application.size());
  // The fields above take 4 + 2 + 16 = 22 bytes, so 42 zeros bring the query to the same 64 bytes
  // as a reply.
  writer.Zeros(kFinderDatagramSize - 22);
  return Finish(writer);
}

std::size_t WriteFinderReply(std::span<std::uint8_t> out, const FinderReply& reply) {
  core::ByteWriter writer(out);
  writer.U32(kReplyMagic);
  writer.U16(reply.version);
  writer.Bytes(reply.application.data(), reply.application.size());
  writer.U32(reply.instance);
  writer.U16(reply.game_port);
  writer.U8(reply.max_players);
  writer.U8(reply.user3);
  writer.U8(reply.user4);
  writer.U8(0);
  std::string_view name = reply.name;
  writer.FixedString(name.substr(0, std::min(name.size(), kSessionNameField - 1)), kSessionNameField);
  return Finish(writer);
}

std::optional<FinderQuery> ReadFinderQuery(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kFinderDatagramSize) return std::nullopt;
  core::ByteReader reader(bytes);
  if (reader.U32() != kQueryMagic) return std::nullopt;
  FinderQuery query;
  query.version = reader.U16();
  reader.Bytes(query.application.data(), query.application.size());
  if (!reader.ok()) return std::nullopt;
  return query;
}

std::optional<FinderReply> ReadFinderReply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kFinderDatagramSize) return std::nullopt;
  core::ByteReader reader(bytes);
  if (reader.U32() != kReplyMagic) return std::nullopt;
  FinderReply reply;
  reply.version = reader.U16();
  reader.Bytes(reply.application.data(), reply.application.size());
  reply.instance = reader.U32();
  reply.game_port = reader.U16();
  reply.max_players = reader.U8();
  reply.user3 = reader.U8();
  reply.user4 = reader.U8();
  // Steps over the filler byte whatever its value, so the name starts at offset 32, which is 4 + 2
  // + 16 + 4 + 2 + 4.
  reader.U8();
  if (!ReadNameField(reader, kSessionNameField, &reply.name) || !reader.ok()) return std::nullopt;
  return reply;
}

std::size_t WriteSystemMessage(std::span<std::uint8_t> out, const SystemMessage& message) {
  core::ByteWriter writer(out);
  writer.U32(message.type);
  writer.U32(message.player_id);
  writer.U32(message.kind);
  writer.U32(message.flags);
  std::string_view name = message.short_name;
  // The name takes only the room it needs: "Bob" makes 16 + 3 + 1 = 20 bytes, and the cut at 15
  // characters keeps the longest message at 32.
  writer.CString(name.substr(0, std::min(name.size(), kShortNameField - 1)));
  return Finish(writer);
}

std::optional<SystemMessage> ReadSystemMessage(std::span<const std::uint8_t> bytes) {
  // The length varies with the name, so only the upper limit can be tested first. A short message
  // shows up in ok() below, bytes after the NUL in remaining().
  if (bytes.size() > kSystemMessageMax) return std::nullopt;
  core::ByteReader reader(bytes);
  SystemMessage message;
  message.type = reader.U32();
  message.player_id = reader.U32();
  message.kind = reader.U32();
  message.flags = reader.U32();
  std::string name = reader.CString();
  if (!reader.ok() || reader.remaining() != 0) return std::nullopt;
  message.short_name = CleanName(name, kShortNameField - 1);
  return message;
}

}  // namespace net
