#pragma once
// tObjectScripter: the program's command and variable interpreter. Other parts
// register commands (handlers with a typed argument list) and bind named int,
// float and string variables to their own memory; the scripter then runs text
// lines against them. The same interpreter runs the settings file, the renderer's
// start-up script, "exec" files and every console line.
//
// Line syntax:
//   name value          assign a variable ("name=value" in a settings file)
//   name                show a variable's value
//   command args ...    call a registered command
//   variable method ... call a method of the variable's class
//   use name            make later lines call that variable's methods; "use" alone ends it
//   a; b                several statements on one line (';' inside double quotes does not split)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class tBlockArena;

namespace core {

inline constexpr int kScriptMaxArgs = 8;
inline constexpr int kScriptMaxTokens = 32;
inline constexpr std::size_t kScriptLineMax = 1023;     // characters the tokenizer reads
inline constexpr std::size_t kScriptNameMax = 127;      // class, method and variable names
inline constexpr std::size_t kScriptStringSize = 256;   // string values: 255 characters + NUL
inline constexpr std::size_t kScriptFileLineMax = 511;  // characters read per file line
inline constexpr int kScriptMaxDepth = 16;              // nested ExecuteText / ExecuteFile
inline constexpr int kScriptRotatingBuffers = 8;

// Hash of a name: 28 bits, each byte taken as a signed 8-bit value.
std::uint32_t ScriptNameHash(std::string_view name);

// A name -> object table in insertion order that owns its objects. Names are
// case-sensitive and the first of two equal names wins. An open-addressing index
// over the first entry of each name keeps a lookup from walking the whole table.
template <typename T>
class ScriptNameTable {
 public:
  // The room grows with the table: most tables hold far fewer names than their capacity.
  explicit ScriptNameTable(std::size_t capacity) : capacity_(capacity) {
    entries_.reserve(std::min(capacity, kInitialRoom));
  }

  // Always adds, even when the name is taken (lookups find the first).
  T* Add(std::string_view name, std::unique_ptr<T> value) {
    if (entries_.size() == capacity_) capacity_ *= 2;
    std::string key(name.substr(0, kScriptNameMax));
    std::uint32_t hash = ScriptNameHash(key);
    const bool first = Find(key, hash) == nullptr;
    entries_.push_back(Entry{std::move(key), hash, std::move(value)});
    if (first) Index(entries_.size() - 1);
    return entries_.back().value.get();
  }

  // Equal hashes are only candidates: the names are always compared.
  T* Find(std::string_view name) const { return Find(name, ScriptNameHash(name)); }
  // The same with the name's ScriptNameHash already made.
  T* Find(std::string_view name, std::uint32_t hash) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
      const Entry& e = entries_[slots_[i] - 1];
      if (e.hash == hash && e.name == name) return e.value.get();
    }
    return nullptr;
  }

  std::size_t count() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  const std::string& NameAt(std::size_t i) const { return entries_[i].name; }
  T* ValueAt(std::size_t i) const { return entries_[i].value.get(); }

 private:
  static constexpr std::size_t kInitialRoom = 16;
  struct Entry {
    std::string name;
    std::uint32_t hash;
    std::unique_ptr<T> value;
  };

  // Puts entry i, the first of its name, into the index; at most half the slots are taken.
  void Index(std::size_t i) {
    if ((indexed_ + 1) * 2 > slots_.size()) {
      slots_.assign(std::max<std::size_t>(32, slots_.size() * 2), 0);
      indexed_ = 0;
      for (std::size_t k = 0; k < i; ++k)
        if (Find(entries_[k].name, entries_[k].hash) == nullptr) Place(k);
    }
    Place(i);
  }

  void Place(std::size_t i) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
    ++indexed_;
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry number + 1; 0 is free
  std::size_t indexed_ = 0;
  std::size_t capacity_;
};

// One converted argument. Which member carries it follows the signature letter:
// `i` int, `f` float, `s` text (a writable 256-byte rotating buffer), `c` object
// (the value address of the named variable, null when the word names none).
struct ScriptArg {
  std::int32_t i = 0;
  float f = 0.0f;
  char* s = nullptr;
  void* obj = nullptr;
};
using ScriptArgs = std::array<ScriptArg, kScriptMaxArgs>;

// What a method hands back; only the built-in class methods use it (the storage
// made by "create", the value of "as_int").
struct ScriptResult {
  std::int32_t i = 0;
  void* ptr = nullptr;
};

// A method receives its eight argument slots and the method's context, or the
// value address of the object it was called on when it has no context.
using ScriptHandler = std::function<ScriptResult(const ScriptArgs& args, void* self)>;
// The form of a registered command: same arguments, no result.
using ScriptCommand = std::function<void(const ScriptArgs& args, void* self)>;
// Frees a context the method owns.
using ScriptContextDeleter = void (*)(void*);

class ScriptMethod {
 public:
  ScriptMethod(std::string_view name, ScriptHandler handler, std::string_view signature,
               void* context, ScriptContextDeleter free_context);
  // A command: called like any method, it hands back no result. It is kept as it was
  // given rather than wrapped in a handler, so registering one makes no further copy.
  struct CommandTag {};
  ScriptMethod(CommandTag, std::string_view name, ScriptCommand command, std::string_view signature,
               void* context, ScriptContextDeleter free_context);
  ~ScriptMethod();
  ScriptMethod(const ScriptMethod&) = delete;
  ScriptMethod& operator=(const ScriptMethod&) = delete;

  // Calls the handler with the context, or with the object when there is none.
  ScriptResult Invoke(const ScriptArgs& args, void* object) const;

  const std::string& name() const { return name_; }
  int arg_count() const { return arg_count_; }
  // Argument i's letter: 'i', 'f', 's', 'c' or whatever the signature held.
  char arg_type(int i) const { return arg_types_[static_cast<std::size_t>(i)]; }
  // The class a "[tClass]" object argument names; empty for other arguments.
  std::string_view arg_class(int i) const {
    return static_cast<std::size_t>(i) < arg_classes_.size() ? std::string_view(arg_classes_[static_cast<std::size_t>(i)])
                                                             : std::string_view();
  }

 private:
  ScriptMethod(std::string_view name, std::string_view signature, void* context, ScriptContextDeleter free_context);

  ScriptHandler handler_;
  ScriptCommand command_;
  void* context_;
  ScriptContextDeleter free_context_;
  int arg_count_ = 0;
  std::array<char, kScriptMaxArgs> arg_types_{};
  std::vector<std::string> arg_classes_;  // only when an argument names a class
  std::string name_;
};

class ScriptClass {
 public:
  ScriptClass(std::string_view name, std::size_t method_capacity, ScriptClass* parent = nullptr);

  ScriptMethod* AddMethod(std::string_view name, ScriptHandler handler, std::string_view signature,
                          void* context = nullptr, ScriptContextDeleter free_context = nullptr);
  ScriptMethod* AddCommand(std::string_view name, ScriptCommand command, std::string_view signature,
                           void* context = nullptr, ScriptContextDeleter free_context = nullptr);
  // Looks in this class, then in its parents.
  ScriptMethod* FindMethod(std::string_view name) const { return FindMethod(name, ScriptNameHash(name)); }
  // The same with the name's ScriptNameHash already made.
  ScriptMethod* FindMethod(std::string_view name, std::uint32_t hash) const;

  const std::string& name() const { return name_; }
  ScriptClass* parent() const { return parent_; }
  const ScriptNameTable<ScriptMethod>& methods() const { return methods_; }

 private:
  ScriptClass* parent_;
  std::string name_;
  ScriptNameTable<ScriptMethod> methods_;
};

struct ScriptVariable {
  ScriptClass* cls = nullptr;
  void* value = nullptr;  // bound memory, or storage made by the class's create method
};

// Receives the scripter's message lines (the developer console installs one).
class ScriptOutput {
 public:
  virtual ~ScriptOutput() = default;
  virtual void AddLine(const char* text) = 0;
};

// The splitter shared by lines, statements and completion. Reads at most 1023
// characters and 32 tokens; a token that starts with a double quote runs to the
// next one (both removed) and may hold separators; elsewhere a double quote
// toggles quoting and stays in the token. The tokens are views into the
// tokenizer's own copy of the text, so splitting allocates nothing and a token
// stays valid until the next Split.
class ScriptTokenizer {
 public:
  ScriptTokenizer() = default;
  ScriptTokenizer(const ScriptTokenizer&) = delete;
  ScriptTokenizer& operator=(const ScriptTokenizer&) = delete;

  // Blank split (blanks and tabs) or statement split (';').
  void Split(std::string_view text, char separator);
  int count() const { return count_; }
  std::string_view operator[](int i) const { return tokens_[static_cast<std::size_t>(i)]; }
  // Empty text for an index past the last token.
  std::string_view At(int i) const;
  bool text_cut() const { return text_cut_; }
  bool tokens_cut() const { return tokens_cut_; }

 private:
  void SplitTerminated(const char* separators);

  std::array<char, kScriptLineMax + 1> text_;  // terminated, for the library scans
  std::array<std::string_view, kScriptMaxTokens> tokens_;
  int count_ = 0;
  bool text_cut_ = false;
  bool tokens_cut_ = false;
};

// Copies up to 255 characters and a terminator into the next of eight shared
// 256-byte buffers. The text stays valid until eight more copies were made.
char* CopyToRotatingBuffer(std::string_view text);

// 1 when `text` starts with `prefix` (byte-wise); an empty prefix matches everything.
bool IsPrefixOf(std::string_view text, std::string_view prefix);

// Decimal conversions of the scripter: leading blanks, optional sign, digits; 0
// when there is nothing to read. Integers saturate at the int32 limits.
std::int32_t ScriptParseInt(std::string_view text);
float ScriptParseFloat(std::string_view text);

// What a settings-file filter decides about one statement.
enum class ScriptLineVerdict { kRun, kSkip, kReject };
// Called with the current section (empty before the first header) and the first word.
using ScriptLineFilter = std::function<ScriptLineVerdict(std::string_view section, std::string_view head)>;

// The interpreter's operations as other parts see them.
class tObjectScripterBase {
 public:
  virtual ~tObjectScripterBase() = default;
  virtual void RegisterCommand(std::string_view name, ScriptCommand handler, std::string_view signature,
                               void* context = nullptr, ScriptContextDeleter free_context = nullptr) = 0;
  virtual void SetFloat(std::string_view name, float value) = 0;
  virtual float GetFloat(std::string_view name) = 0;
  virtual void SetInt(std::string_view name, std::int32_t value) = 0;
  virtual std::int32_t GetInt(std::string_view name) = 0;
  virtual void SetString(std::string_view name, std::string_view text) = 0;
  virtual const char* GetString(std::string_view name) = 0;
  virtual void ExecuteText(std::string_view text) = 0;
  virtual bool ExecuteFile(const std::string& path) = 0;
  virtual const char* BeginCompletion(std::string_view line) = 0;
  virtual const char* NextCompletion() = 0;
};

class tObjectScripter : public tObjectScripterBase {
 public:
  tObjectScripter();
  ~tObjectScripter() override;
  tObjectScripter(const tObjectScripter&) = delete;
  tObjectScripter& operator=(const tObjectScripter&) = delete;

  // Adds a command; registering a name twice adds a second entry (lookups find the first).
  void RegisterCommand(std::string_view name, ScriptCommand handler, std::string_view signature,
                       void* context = nullptr, ScriptContextDeleter free_context = nullptr) override;
  // Binds a variable of the named class to `address`. A taken name is reported
  // and keeps its old binding; then, or for an unknown class, the result is null.
  ScriptVariable* RegisterVariable(std::string_view type_name, std::string_view name, void* address);
  ScriptClass* AddClass(std::unique_ptr<ScriptClass> cls);
  ScriptClass* FindClass(std::string_view name) const { return classes_.Find(name); }

  void SetFloat(std::string_view name, float value) override;
  float GetFloat(std::string_view name) override;
  void SetInt(std::string_view name, std::int32_t value) override;
  std::int32_t GetInt(std::string_view name) override;
  // Stores at most 255 characters.
  void SetString(std::string_view name, std::string_view text) override;
  // A copy in a rotating buffer ("" when there is no such string variable).
  const char* GetString(std::string_view name) override;

  // The variable when it has the named class, else creates it (missing) or reports (other class).
  ScriptVariable* DefineVariable(std::string_view name, std::string_view type_name);
  ScriptVariable* FindVariable(std::string_view name) const { return variables_.Find(name); }
  ScriptVariable* FindVariableOfClass(std::string_view name, std::string_view type_name);
  // True when the name is a registered command.
  bool IsCommand(std::string_view name) const { return own_class_->methods().Find(name) != nullptr; }

  // Makes the named variable the current object ("use"); an empty name clears it.
  void Use(std::string_view name);

  // Splits at ';' outside double quotes and runs each statement.
  void ExecuteText(std::string_view text) override;
  void ExecuteLine(std::string_view line);
  // Runs a settings file: lines starting with '#', ';' or '[' are skipped, and the
  // first '=' of a line reads as a blank. With a filter, each statement first
  // passes it; with a message limit, the run prints at most that many messages
  // and then one line counting the rest. False when the file cannot be read.
  bool ExecuteConfigFile(const std::string& path, const ScriptLineFilter& filter = nullptr,
                         int max_messages = -1);
  // The same run over text already in memory; `name` stands for the file's name in
  // messages. False only when scripts are nested too deeply.
  bool ExecuteConfigText(std::string_view name, std::string_view text, const ScriptLineFilter& filter = nullptr,
                         int max_messages = -1);
  // Runs a script file ("exec", render start-up): only '#' lines are skipped.
  bool ExecuteFile(const std::string& path) override;

  // Hands a message line to the output, or to the log when none is installed.
  void Print(std::string_view text);
  void SetOutput(ScriptOutput* output) { output_ = output; }

  const char* BeginCompletion(std::string_view line) override;
  const char* NextCompletion() override;

  const ScriptNameTable<ScriptVariable>& variables() const { return variables_; }
  const ScriptNameTable<ScriptClass>& classes() const { return classes_; }
  ScriptClass* own_class() const { return own_class_; }
  ScriptVariable* current_object() const { return current_; }
  // How many texts and files are running inside each other (0 between lines).
  int depth() const { return depth_; }
  // Pieces of value storage handed out so far ("create"), by every scripter alive.
  static std::uint32_t value_allocations();

 private:
  void RegisterBuiltinTypes();
  void PrintVariable(const ScriptVariable& var);
  void ExecuteStatement(std::string_view line, bool with_current);
  // The same for a statement already split into words.
  void ExecuteWords(const ScriptTokenizer& tokens, bool with_current);
  bool RunFile(const std::string& path, bool config, const ScriptLineFilter& filter, int max_messages);
  void RunText(const std::string& file_name, std::string_view text, bool config, const ScriptLineFilter& filter,
               int max_messages);
  ScriptVariable* AddVariable(std::string_view name, ScriptClass* cls, void* value);
  void* AllocateValue(std::size_t size);

  ScriptNameTable<ScriptClass> classes_{256};
  ScriptNameTable<ScriptVariable> variables_{1024};
  ScriptClass* own_class_ = nullptr;
  ScriptVariable* own_variable_ = nullptr;
  ScriptVariable* current_ = nullptr;
  ScriptOutput* output_ = nullptr;
  int depth_ = 0;

  // The file being run and its line (the message prefix; none outside a file), and
  // its message limit.
  const std::string* file_name_ = nullptr;
  int file_line_ = 0;
  int message_limit_ = -1;
  int messages_printed_ = 0;
  int messages_dropped_ = 0;

  // Completion state.
  int completion_mode_ = 0;  // 1 argument, 2 method of one class, 3 first word
  int completion_index_ = 0;
  const ScriptVariable* completion_object_ = nullptr;
  std::string completion_prefix_;
  std::string completion_word_;
  std::string completion_result_;

  // The value arena is shared by every instance.
  static tBlockArena* s_value_arena;
  static int s_instances;
};

}  // namespace core
