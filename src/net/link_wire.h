#pragma once
// The session link's own wire: the application id and protocol version that every
// machine of one build shares, the default ports, the connect word, the control
// packets of the join handshake (ENet channel 1) and the session finder's datagrams.
// Every layout has one writer and one reader here; all fields little-endian.
//
// Control packets (channel 1, reliable), first byte the kind:
//   hello    1, u32 magic, u8[16] application id, u16 version, char[16] short name,
//            char[64] long name                                         (103 bytes)
//   welcome  2, u32 magic, u16 version, u32 player id, u32 max players   (15 bytes)
//   refusal  3, u32 magic, u16 version, u8 reason                        (8 bytes)
// Finder datagrams, 64 bytes each:
//   query    u32 query magic, u16 version, u8[16] application id, 42 zero bytes
//   reply    u32 reply magic, u16 version, u8[16] application id, u32 instance id,
//            u16 game port, u8 max players, u8 user word 3, u8 user word 4, u8 0,
//            char[32] session name (NUL inside)
// Texts are NUL-padded and must hold a NUL inside their field.
//
// Bump kProtocolVersion whenever any layout of the link or of the game's messages
// changes: a peer of another version is refused.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_io.h"

namespace net {

using Guid = std::array<std::uint8_t, 16>;

inline constexpr Guid kApplicationGuid = {0x6b, 0x1e, 0x3c, 0x52, 0x9a, 0x07, 0x4d, 0x2f,
                                          0xb1, 0x88, 0x47, 0xc3, 0x0e, 0x5d, 0x91, 0x2a};
inline constexpr std::uint16_t kProtocolVersion = 2;  // 2: frame records carry the pass marks

inline constexpr std::uint16_t kDefaultGamePort = 28760;    // ENet
inline constexpr std::uint16_t kDefaultFinderPort = 28761;  // session finder

// The connect word: a magic in the high half, the protocol version in the low half.
inline constexpr std::uint32_t kConnectMagic = 0x4743u;
constexpr std::uint32_t MakeConnectWord(std::uint16_t version) { return (kConnectMagic << 16) | version; }

inline constexpr std::size_t kShortNameField = 16;  // 15 characters and a NUL
inline constexpr std::size_t kLongNameField = 64;   // 63 characters and a NUL
inline constexpr std::size_t kSessionNameField = 32;

enum class ControlKind : std::uint8_t { kHello = 1, kWelcome = 2, kRefusal = 3 };
enum class RefusalReason : std::uint8_t { kWrongApplication = 1, kWrongVersion = 2, kSessionFull = 3 };

inline constexpr std::uint32_t kControlMagic = 0x48484347u;  // "GCHH"
inline constexpr std::size_t kHelloSize = 103;
inline constexpr std::size_t kWelcomeSize = 15;
inline constexpr std::size_t kRefusalSize = 8;

struct ControlPacket {
  ControlKind kind = ControlKind::kHello;
  Guid application{};
  std::uint16_t version = 0;
  std::string short_name;  // hello
  std::string long_name;   // hello
  std::uint32_t player_id = 0;    // welcome
  std::uint32_t max_players = 0;  // welcome
  RefusalReason reason = RefusalReason::kWrongApplication;  // refusal
};

// Writers return the bytes written into out, or 0 when out is too small.
std::size_t WriteHello(std::span<std::uint8_t> out, const Guid& application, std::uint16_t version,
                       std::string_view short_name, std::string_view long_name);
std::size_t WriteWelcome(std::span<std::uint8_t> out, std::uint16_t version, std::uint32_t player_id,
                         std::uint32_t max_players);
std::size_t WriteRefusal(std::span<std::uint8_t> out, std::uint16_t version, RefusalReason reason);
// Exactly one of the layouts above, with its magic; names cleaned (CleanName).
std::optional<ControlPacket> ReadControl(std::span<const std::uint8_t> bytes);

inline constexpr std::uint32_t kQueryMagic = 0x51484347u;  // "GCHQ"
inline constexpr std::uint32_t kReplyMagic = 0x52484347u;  // "GCHR"
inline constexpr std::size_t kFinderDatagramSize = 64;

struct FinderQuery {
  std::uint16_t version = 0;
  Guid application{};
};

struct FinderReply {
  std::uint16_t version = 0;
  Guid application{};
  std::uint32_t instance = 0;
  std::uint16_t game_port = 0;
  std::uint8_t max_players = 0;
  std::uint8_t user3 = 0;
  std::uint8_t user4 = 0;
  std::string name;
};

std::size_t WriteFinderQuery(std::span<std::uint8_t> out, const FinderQuery& query);
std::size_t WriteFinderReply(std::span<std::uint8_t> out, const FinderReply& reply);
// A datagram of exactly 64 bytes with the right magic; the version and application
// id are returned for the caller to check.
std::optional<FinderQuery> ReadFinderQuery(std::span<const std::uint8_t> bytes);
std::optional<FinderReply> ReadFinderReply(std::span<const std::uint8_t> bytes);

// System messages, delivered to the roles "from id 0": u32 type, u32 player id,
// u32 player kind (1), u32 flags, the short name with its NUL (at most 15 characters).
inline constexpr std::uint32_t kSystemPlayerCreated = 3;
inline constexpr std::uint32_t kSystemPlayerDestroyed = 5;
inline constexpr std::size_t kSystemMessageMax = 16 + kShortNameField;

struct SystemMessage {
  std::uint32_t type = 0;
  std::uint32_t player_id = 0;
  std::uint32_t kind = 1;
  std::uint32_t flags = 0;
  std::string short_name;
};

std::size_t WriteSystemMessage(std::span<std::uint8_t> out, const SystemMessage& message);
std::optional<SystemMessage> ReadSystemMessage(std::span<const std::uint8_t> bytes);

// A name from another machine: cut at max characters, control bytes become '?'.
std::string CleanName(std::string_view text, std::size_t max);

}  // namespace net
