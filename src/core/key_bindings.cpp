/*
 * Keeps two process-wide tables, one for keys going down and one for keys going up, and connects
 * them to script commands. Register installs the commands on a scripter; a bind line then stores a
 * text together with that scripter, and Dispatch later finds the key's entry and calls its
 * callback, which runs the text. Native callbacks share the same tables but bring an argument that
 * the tables do not own.
 */
#include "core/key_bindings.h"

#include <string_view>

#include "core/data_files.h"
#include "core/object_scripter.h"
#include "platform/virtual_keys.h"

namespace core {

namespace {

// A null callback marks an unbound key. For a script binding, argument points to the record held
// by owned, so the two must be replaced together.
struct Entry {
  KeyBindings::Callback callback = nullptr;
  void* argument = nullptr;
  std::unique_ptr<BoundText> owned;  // the text a "bind" made; freed when replaced
};

struct Tables {
  std::array<Entry, KeyBindings::kKeys> down;
  std::array<Entry, KeyBindings::kKeys> up;
};

Tables& GetTables() {
  static Tables tables;
  return tables;
}

bool ValidKey(int32_t key) { return key >= 0 && key < KeyBindings::kKeys; }

void Store(std::array<Entry, KeyBindings::kKeys>& table, int32_t key, KeyBindings::Callback callback, void* argument,
           std::unique_ptr<BoundText> owned) {
  // For a key such as -1 or 256 nothing is stored, and a text passed in owned is freed on return.
  if (!ValidKey(key)) return;
  Entry& entry = table[static_cast<std::size_t>(key)];
  // A bound text may rebind its own key while it runs: the running text was copied by
  // the scripter before its first statement, so the old record can go at once.
  entry.callback = callback;
  entry.argument = argument;
  entry.owned = std::move(owned);
}

void BindText(bool down, const ScriptArgs& args, void* scripter) {
  auto record = std::make_unique<BoundText>();
  record->scripter = static_cast<tObjectScripter*>(scripter);
  record->text = args[1].s ? args[1].s : "";
  // Taken before the call because the order in which arguments are evaluated is not fixed: record
  // could already have been moved from when get() ran.
  void* argument = record.get();
  Tables& t = GetTables();
  Store(down ? t.down : t.up, args[0].i, &KeyBindings::ExecuteBound, argument, std::move(record));
}

}  // namespace

void KeyBindings::Clear() {
  Tables& t = GetTables();
  for (auto* table : {&t.down, &t.up})
    for (Entry& entry : *table) entry = Entry{};
}

void KeyBindings::Register(tObjectScripter& scripter) {
  // The tables are shared, so registering any scripter drops the bindings made through every other
  // one. Aliases are commands of their scripter and are not touched here.
  Clear();
  if (!scripter.IsCommand("bind")) {
    scripter.RegisterCommand(
        "alias",
        [](const ScriptArgs& args, void* context) {
          auto* s = static_cast<tObjectScripter*>(context);
          // The lambda that runs the alias captures nothing, so the record travels as the
          // command's context, and the deleter passed along with it frees it.
          auto* record = new BoundText{s, args[1].s ? args[1].s : ""};
          s->RegisterCommand(
              args[0].s ? args[0].s : "", [](const ScriptArgs&, void* r) { ExecuteBound(r); }, "", record,
              [](void* r) { delete static_cast<BoundText*>(r); });
        },
        "ss", &scripter);
    // "bind" and "binddown" do the same thing. The scripter's address is kept in every binding, so
    // it must outlive them or Clear must run first.
    scripter.RegisterCommand(
        "bind", [](const ScriptArgs& args, void* s) { BindText(true, args, s); }, "is", &scripter);
    scripter.RegisterCommand(
        "binddown", [](const ScriptArgs& args, void* s) { BindText(true, args, s); }, "is", &scripter);
    scripter.RegisterCommand(
        "bindup", [](const ScriptArgs& args, void* s) { BindText(false, args, s); }, "is", &scripter);
    // Script files are data files: the start-up directory, then the data root, and a
    // name never leaves them.
    scripter.RegisterCommand(
        "exec",
        [](const ScriptArgs& args, void* context) {
          auto* s = static_cast<tObjectScripter*>(context);
          const char* name = args[0].s ? args[0].s : "";
          std::string path;
          if (DataFileLocator::ResolvePath(name, path) == 1)
            s->ExecuteFile(path);
          else
            s->Print("Cannot execute config file (" + std::string(name) + ")");
        },
        "s", &scripter);
  }
  scripter.SetInt("true", 1);
  scripter.SetInt("false", 0);
  scripter.SetInt("on", 1);
  scripter.SetInt("off", 0);
  // The bind commands take the key as an integer; these constants give scripts names for the
  // codes.
  for (const platform::VirtualKeyName& key : platform::kVirtualKeyNames) scripter.SetInt(key.name, key.code);
}

void KeyBindings::BindDown(int32_t key, Callback callback, void* argument) {
  Store(GetTables().down, key, callback, argument, nullptr);
}

void KeyBindings::BindUp(int32_t key, Callback callback, void* argument) {
  Store(GetTables().up, key, callback, argument, nullptr);
}

int KeyBindings::Dispatch(int32_t key, int down) {
  if (!ValidKey(key)) return 0;
  Tables& t = GetTables();
  const Entry& entry = (down ? t.down : t.up)[static_cast<std::size_t>(key)];
  if (!entry.callback) return 0;
  // The callback may replace this very entry, so nothing reads entry after the call.
  entry.callback(entry.argument);
  return 1;
}

void KeyBindings::ExecuteBound(void* record) {
  auto* bound = static_cast<BoundText*>(record);
  if (bound && bound->scripter) bound->scripter->ExecuteText(bound->text);
}

}  // namespace core
