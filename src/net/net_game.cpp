/*
 * Turns the network type option into a running role and routes commands to it. Start saves the
 * match rules, asks the registered factory for a role object, binds it to the context and creates
 * the task, whose callback runs NetworkTask to tick the role. Stop undoes this: it frees the
 * remotes, drops the role and the task and puts the rules back. Command checks the argument's kind
 * and the current role before the role object sees a request. A factory has to be registered
 * before Start, otherwise the machine plays alone.
 */
#include "net/net_game.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/startup_options.h"
#include "input/controller_manager.h"
#include "platform/log.h"

namespace net {
namespace {

NetGame* g_net_game = nullptr;

// A function-local static is built on first use, so SetRoleFactory also works when it is called
// while other static objects are still being initialised.
RoleFactory& Factory() {
  static RoleFactory factory;
  return factory;
}

// The values 1 and 2 are also those of the network type option, so Start compares and casts the
// option directly.
constexpr std::uint8_t kRoleNone = 0;
constexpr std::uint8_t kRoleServer = 1;
constexpr std::uint8_t kRoleClient = 2;
constexpr std::uint8_t kRoleStopping = 3;
constexpr std::uint8_t kRoleLeaving = 4;

using Kind = NetCommandArg::Kind;

// The kind of argument each code takes.
Kind KindOf(std::int32_t code) {
  switch (code) {
    case 0:
      return Kind::kSession;
    case 3:
    case 13:
    case 14:
    case 34:
      return Kind::kValue;
    case 30:
      return Kind::kChat;
    case 31:
      return Kind::kCommentary;
    case 19:
    case 20:
    case 32:
      return Kind::kEvent;
    case 21:
      return Kind::kSide;
    default:
      return Kind::kNone;
  }
}

}  // namespace

RoleFactory SetRoleFactory(RoleFactory factory) {
  RoleFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

NetGame* GetNetGame() { return g_net_game; }
void SetNetGame(NetGame* game) { g_net_game = game; }

void StartLocalRole() {
  core::SetStartupOption(0, core::kOptNetType, 0);
  if (NetGame* game = GetNetGame()) game->Start();
}

NetGame::NetGame(NetContext* context) : context_(context ? context : &empty_context_) {
  previous_source_ = core::SetNetRoleSource([this] { return static_cast<core::NetRole>(role_.load()); });
}

// The task goes first, so its callback can't reach a role object that is already gone. The role
// source installed by the constructor captures this object and has to be replaced before the
// object ends.
NetGame::~NetGame() {
  if (task_) core::TaskMan::DestroyTask(task_);
  role_object_.reset();
  sessions_.DeleteAll();
  core::SetNetRoleSource(std::move(previous_source_));
  last_provider = 255;
}

std::int32_t NetGame::Start() {
  protocol_ = static_cast<std::uint8_t>(context_->StartupOption(core::kOptProtocol));
  std::int32_t nettype = context_->StartupOption(core::kOptNetType);
  sessions_.DeleteAll();
  if (core::GameSetup* setup = context_->Setup()) {
    core::PackRulesBlock(*setup, saved_rules_);
    saved_air_ = setup->air;
    saved_ = true;
  }
  if (nettype != kRoleServer && nettype != kRoleClient) {
    role_ = kRoleNone;
    return 0;
  }
  auto role = static_cast<core::NetRole>(nettype);
  // The assignment inside the condition covers both failures, no factory and a factory that
  // answers null. Of the two, a wanted server reports 1 and a wanted client 0.
  if (!Factory() || !(role_object_ = Factory()(role))) {
    platform::LogF("Network: no %s role is built into this program; playing alone",
                   nettype == kRoleServer ? "server" : "client");
    role_ = kRoleNone;
    return nettype == kRoleServer ? 1 : 0;
  }
  role_ = static_cast<std::uint8_t>(nettype);
  role_object_->Bind(this, context_);
  if (nettype == kRoleServer) {
    // An option of 14 gives 10 remotes and a negative one gives 0.
    std::int32_t remote_players = std::clamp(context_->StartupOption(core::kOptRemotePlayers), 0, 10);
    if (input::ControllerManager* manager = context_->Controllers()) manager->SetRemoteCapacity(remote_players);
    std::string name = context_->TextVariable(NetFrontEnd::kSessionName);
    if (name.empty()) name = "Glacier Cup Hockey";
    std::int32_t hosted = role_object_->Host(protocol_, name);
    CreateTask(kServerTaskPriority);
    return hosted != 0 ? 1 : 0;
  }
  role_object_->Init();
  CreateTask(kClientTaskPriority);
  return 0;
}

void NetGame::CreateTask(std::int8_t priority) {
  if (task_ || !core::TaskMan::initialised()) return;
  task_ = core::TaskMan::CreateTask("Network", core::kTaskRender, kTaskMask, priority, true, &NetGame::TaskCallback,
                                    this, 0);
}

void NetGame::TaskCallback(void* context, std::uint32_t, std::uint32_t) {
  static_cast<NetGame*>(context)->NetworkTask();
}

void NetGame::Stop() {
  input::ControllerManager* manager = context_->Controllers();
  if (role_ != kRoleNone && manager) manager->FreeAllRemotes();
  role_object_.reset();
  if (task_) {
    core::TaskMan::DestroyTask(task_);
    task_ = nullptr;
  }
  // The rules go back only when the role is not none; a machine that played alone keeps the ones
  // it has.
  if (role_ != kRoleNone) {
    role_ = kRoleStopping;
    if (core::GameSetup* setup = context_->Setup(); saved_ && setup) {
      core::UnpackRulesBlock(saved_rules_, *setup);
      setup->air = saved_air_;
    }
  }
  last_provider = 255;
}

std::uint8_t NetGame::SetRole(std::uint8_t role) {
  previous_role_ = role_.load();
  role_ = role;
  return previous_role_;
}

void NetGame::NetworkTask() {
  if (role_object_) role_object_->Tick();
  // The tick may itself ask to leave, so the role is read after it. Leaving turns into stopping
  // here and Stop follows in the same run; leave_screen_ returns to 2 for the next session.
  if (role_ == kRoleLeaving) {
    context_->SetVariable(NetFrontEnd::kScreenRequest, leave_screen_);
    context_->SetVariable(NetFrontEnd::kScreenRequestFlag, 1);
    leave_screen_ = 2;
    role_ = kRoleStopping;
  }
  if (role_ == kRoleStopping) Stop();
}

std::int32_t NetGame::Command(std::int32_t code, const NetCommandArg& argument) {
  // The cases below read the argument member that the kind stands for, so a mismatch ends here:
  // code 0 with a plain value does not reach Join.
  if (argument.kind != KindOf(code)) {
    platform::LogF("Network: command %d with the wrong kind of argument is ignored", code);
    return 0;
  }
  if (!role_object_) return 0;
  const std::uint8_t role = role_;
  const bool server = role == kRoleServer;
  const bool client = role == kRoleClient;
  switch (code) {
    case 0:
      if (!client || !argument.session) return 0;
      return role_object_->Join(argument.session, context_->StartupOption(core::kOptLocalPlayers));
    case 3:
      return role_object_->ChooseSide(argument.value);
    case 8:
      return server ? role_object_->StartGame() : 0;
    case 9:
      // The value 4 is set on bound local remotes whatever the role, but only a client sends the
      // message.
      if (input::ControllerManager* manager = context_->Controllers()) {
        for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
          input::RemoteController* remote = manager->Remote(i);
          if (remote && remote->IsBound() && remote->local) remote->binding_flags |= 4;
        }
      }
      return client ? role_object_->SendMessage(9) : 0;
    case 11:
      return client ? kNetUnsupportedProvider : 0;
    case 13:
      if (!client || argument.value > 1) return 0;
      return role_object_->ConnectProvider(static_cast<std::uint8_t>(argument.value));
    case 14:
      role_object_->state_letter = static_cast<std::uint8_t>(argument.value);
      return server ? role_object_->SendMessage(14) : 0;
    case 17:
    case 25:
    case 26:
    case 28:
    case 29:
    case 34:
      return role_object_->SendMessage(code);
    case 19:
    case 20:
    case 21:
    case 32:
      if (!server || (argument.kind == Kind::kEvent && !argument.event)) return 0;
      return role_object_->Forward(code, argument);
    case 30: {
      std::int32_t result = role_object_->SendChat(argument.chat, server ? 0 : 1);
      AddChatLine(argument.chat.text, argument.chat.sender);
      return result;
    }
    case 31:
      if (!server) return 0;
      std::memcpy(commentary, argument.commentary, sizeof commentary);
      return role_object_->SendMessage(31);
    default:
      return 0;
  }
}

void NetGame::AddChatLine(std::string_view text, std::int32_t sender) {
  // Moves the oldest line to the end, where it is overwritten: lines A, B, C become B, C, A, and
  // the new text takes A's place.
  std::rotate(chat_, chat_ + 1, chat_ + 3);
  ChatLine& line = chat_[2];
  std::memset(line.text, 0, sizeof line.text);
  std::string body(text.substr(0, std::min<std::size_t>(text.size(), 255)));
  if (sender == -1) {
    std::string name = role_object_ ? role_object_->ChatName() : ChatNameFor(context_->Controllers(), {});
    core::FormatString(line.text, "%s: %s", name.c_str(), body.c_str());
  } else {
    // At most 59 bytes are copied; the cleared buffer supplies the closing NUL.
    std::size_t length = std::min(body.size(), ChatLine::kSize - 1);
    std::memcpy(line.text, body.data(), length);
  }
  for (char& c : line.text) {
    if (c == 0) break;
    // The cast keeps bytes from 0x80 up out of the control range where char is signed; a tab or
    // line feed becomes a blank.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  line.sender = sender;
}

}  // namespace net
