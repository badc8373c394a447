#pragma once
// The startup options: a small numbered table of switches (front end on, intro
// movies, network role and protocol, player counts, development switches) that
// several subsystems consult. Each named row is also an int variable of the object
// scripter, so a settings line or a console command can set it. Beside them live
// the value names ("YES", "SERVER", "TCP/IP" ...) that let those lines use words.
#include <cstdint>
#include <string_view>

namespace core {

class tObjectScripter;

// Row numbers of the table.
enum StartupOptionRow : std::uint16_t {
  kOptFrontEnd = 0,
  kOptIntroMovie = 1,
  kOptCccc = 2,
  kOptStory = 3,
  kOptReplayClip = 4,  // no name: nothing can change it
  kOptAutoSeason = 5,
  kOptNetType = 6,
  kOptProtocol = 7,
  kOptLocalPlayers = 8,
  kOptRemotePlayers = 9,
  kOptTicker = 10,
  kOptShowDialog = 11,
  kOptOverlays = 12,
  kOptNoLogic = 14,
  kOptShootingGallery = 15,
  kOptPlayerAnimTest = 16,
};

inline constexpr int kStartupOptionRows = 17;
inline constexpr int kStartupOptionNameMax = 32;

// Values of "NETTYPE" and "PROTOCOL".
inline constexpr int kNetTypeNone = 0;
inline constexpr int kNetTypeServer = 1;
inline constexpr int kNetTypeClient = 2;
inline constexpr int kProtocolIpx = 0;
inline constexpr int kProtocolTcpIp = 1;
inline constexpr int kProtocolModem = 2;
inline constexpr int kProtocolSerial = 3;

struct StartupOption {
  std::uint8_t defined = 0;
  char name[kStartupOptionNameMax + 3] = {};
  std::int32_t value = 0;
};

// Clears the table, defines the value names, registers every option with its
// default and keeps the scripter for the settings keys. Called once at start-up.
void RegisterStartupOptions(tObjectScripter& scripter);
// Registers one row: defined, name cut to 32 characters, default value, and binds
// the value to an int variable of the scripter under that name.
void RegisterStartupOption(int row, std::string_view name, std::int32_t value);

// The value of a row; the group argument is not used. Rows outside the table read 0.
std::int32_t GetStartupOption(int group, std::uint16_t row);
// Stores a value; the group argument is not used. Rows outside the table are ignored.
void SetStartupOption(int group, std::uint16_t row, std::int32_t value);
// The row record (for names and the defined flag), or null outside the table.
const StartupOption* FindStartupOption(std::uint16_t row);
// True when `name` is the name of a registered row (exact, case-sensitive).
bool IsStartupOptionName(std::string_view name);

// The scripter the options were registered with (null before that).
tObjectScripter* StartupScripter();
// Makes another scripter, whose options are already registered, the startup scripter
// again (RegisterStartupOptions sets it); null forgets it.
void SetStartupScripter(tObjectScripter* scripter);

}  // namespace core
