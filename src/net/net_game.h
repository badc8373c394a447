#pragma once
// NetGame: the application's one network object. From the startup option "NETTYPE" it
// decides whether this machine plays alone, serves or joins, creates the matching role
// and the task "Network" that polls it, keeps the sessions a client has found, the
// last three chat lines and the colour-commentary request, and offers the rest of the
// program one entry point, Command, through which everything goes over the network.
//
// Role codes (core::NetRole): 0 none, 1 server, 2 client, 3 stopping (stopped at the
// next run of the task), 4 leaving (the front end is sent to screen 2, then stopped).
// The role byte is atomic: the window thread reads it too. NetGame installs it as the
// program's role source (core::SetNetRoleSource).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_setup.h"
#include "core/lists.h"
#include "core/play_state.h"
#include "core/task_man.h"
#include "net/net_context.h"
#include "net/net_lists.h"
#include "net/net_role.h"

namespace net {

// Makes the role object for role 1 or 2; registered by the roles.
using RoleFactory = std::function<std::unique_ptr<NetRole>(core::NetRole role)>;
RoleFactory SetRoleFactory(RoleFactory factory);

struct ChatLine {
  static constexpr std::size_t kSize = 60;  // 59 characters and a NUL
  std::int32_t sender = 0;  // -1 typed here, 1 received on a client, else the sender's id
  char text[kSize] = {};
};

class NetGame {
 public:
  static constexpr std::uint32_t kTaskMask = 0x1FF;
  static constexpr std::int8_t kServerTaskPriority = 106;
  static constexpr std::int8_t kClientTaskPriority = 120;

  // context: this machine's match, controllers and screens; null binds an empty one.
  explicit NetGame(NetContext* context = nullptr);
  ~NetGame();
  NetGame(const NetGame&) = delete;
  NetGame& operator=(const NetGame&) = delete;

  // 1 when hosting failed (also when no server role can be made), else 0.
  std::int32_t Start();
  void Stop();
  // Returns the previous role.
  std::uint8_t SetRole(std::uint8_t role);
  // Leaves the session (role 4) for the given front-end screen rather than the main
  // menu: a refused join goes back to the join screen.
  void LeaveTo(std::int32_t screen) {
    leave_screen_ = screen;
    SetRole(4);
  }
  void NetworkTask();
  std::int32_t Command(std::int32_t code, const NetCommandArg& argument);
  void AddChatLine(std::string_view text, std::int32_t sender);
  // Empties the three chat lines (a lobby entered starts with none).
  void ClearChat() {
    for (ChatLine& line : chat_) line = ChatLine{};
  }
  std::uint32_t SessionCount(const SessionEntry* entry) { return net::SessionCount(sessions_, entry); }

  std::uint8_t role() const { return role_.load(); }
  std::uint8_t previous_role() const { return previous_role_; }
  NetRole* role_object() { return role_object_.get(); }
  core::Task* task() const { return task_; }
  core::ListHeader& sessions() { return sessions_; }
  const ChatLine& chat_line(int index) const { return chat_[index]; }
  std::uint8_t last_provider = 255;
  std::uint8_t protocol() const { return protocol_; }
  bool commentary_pending = false;
  std::uint8_t commentary[12] = {};

  NetContext& context() { return *context_; }
  // The front end whose screen variables the lobby reads and writes (null: none, while
  // no front end runs).
  void SetFrontEnd(NetFrontEnd* front_end) { context_->SetFrontEnd(front_end); }

 private:
  static void TaskCallback(void* context, std::uint32_t argument, std::uint32_t frame);
  void CreateTask(std::int8_t priority);

  core::ListHeader sessions_;
  ChatLine chat_[3];
  std::unique_ptr<NetRole> role_object_;
  std::uint8_t saved_rules_[core::kRulesBlockSize] = {};
  std::uint8_t saved_air_ = 0;
  bool saved_ = false;
  std::uint8_t protocol_ = 0;
  std::atomic<std::uint8_t> role_{0};
  std::uint8_t previous_role_ = 0;
  std::int32_t leave_screen_ = 2;
  core::Task* task_ = nullptr;
  NetContext empty_context_;
  NetContext* context_;
  core::NetRoleSource previous_source_;
};

// The application's network object (null while there is none).
NetGame* GetNetGame();
void SetNetGame(NetGame* game);

// A game set up on this machine plays alone: the start-up option NETTYPE becomes 0 and
// the network object (when there is one) starts again with it, keeping the rules to put
// back.
void StartLocalRole();

}  // namespace net
