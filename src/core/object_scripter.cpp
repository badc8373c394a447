/*
 * Runs a small command language. Text is split at ';' into statements and at blanks into words;
 * the leading words choose a variable and a method of its class, the method's signature letters
 * turn the other words into arguments, and the handler runs on the variable's value. Commands are
 * methods of the scripter's own class, tried when the first word names no variable. Script files
 * feed their lines through the same path, with messages tagged by file and line. Storage for
 * values created by name comes from one arena shared by the live scripters.
 */
#include "core/object_scripter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/block_arena.h"
#include "core/fixed_math.h"
#include "platform/log.h"

namespace core {

// Each step shifts the hash by four bits and folds the top four back in, so the result stays below
// 2^28. For "ab" it goes 97, then 97 * 16 + 98 = 1650. A byte of 0xFF adds -1, whatever the
// platform's char sign.
std::uint32_t ScriptNameHash(std::string_view name) {
  std::uint32_t h = 0;
  for (char ch : name) {
    // Each byte counts as a signed 8-bit value.
    auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(ch)));
    h = (h << 4) + c;
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h ^ g ^ (g >> 24);
  }
  return h;
}

// The result stays intact until kScriptRotatingBuffers further calls have come round to the same
// buffer. The buffers are static and shared by all scripters, so a caller that needs the text for
// longer must copy it.
char* CopyToRotatingBuffer(std::string_view text) {
  static char buffers[kScriptRotatingBuffers][kScriptStringSize];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % kScriptRotatingBuffers;
  std::size_t n = std::min(text.size(), kScriptStringSize - 1);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return out;
}

bool IsPrefixOf(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// strtoll/strtod want a terminated text; tokens are at most 1023 characters.
struct Terminated {
  explicit Terminated(std::string_view text) {
    const std::size_t n = std::min(text.size(), kScriptLineMax);
    if (n) std::memcpy(chars, text.data(), n);
    chars[n] = '\0';
  }
  const char* c_str() const { return chars; }
  char chars[kScriptLineMax + 1];
};

}  // namespace

// Text that does not start with a number gives 0, and anything after the digits is ignored, so
// "12abc" gives 12. Values outside the 32-bit range stick to its ends: "3000000000" gives
// 2147483647.
std::int32_t ScriptParseInt(std::string_view text) {
  const Terminated s(text);
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  v = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
  return static_cast<std::int32_t>(v);
}

// The result is a finite float whatever the text: "nan" becomes 0, and "inf" or an oversized
// number becomes the largest float with its sign.
float ScriptParseFloat(std::string_view text) {
  const Terminated s(text);
  double v = std::strtod(s.c_str(), nullptr);
  if (std::isnan(v)) return 0.0f;
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// ---------------------------------------------------------------- tokenizer

void ScriptTokenizer::Split(std::string_view source, char separator) {
  // The source is copied first and the tokens are views into that copy, so they last only until
  // the next Split or the end of this tokenizer. Any separator other than ';' means blanks and
  // tabs.
  count_ = 0;
  text_cut_ = source.size() > kScriptLineMax;
  tokens_cut_ = false;
  const std::size_t n = std::min(source.size(), kScriptLineMax);
  if (n) std::memcpy(text_.data(), source.data(), n);
  text_[n] = '\0';
  const std::string_view text(text_.data(), n);
  if (!std::memchr(text_.data(), '\0', n)) {
    SplitTerminated(separator == ';' ? ";" : " \t");
    return;
  }
  // Text holding a NUL byte: the library scans would stop there.
  auto is_sep = [separator](char c) { return separator == ';' ? c == ';' : IsBlank(c); };

  std::size_t i = 0;
  while (i < n && is_sep(text[i])) ++i;
  while (i < n) {
    // Separators after the last token are already skipped here, so the flag is set only when real
    // text is left over, not when the tokens exactly fill the array.
    if (count_ == kScriptMaxTokens) {
      tokens_cut_ = true;
      break;
    }
    std::size_t start;
    std::size_t end;
    if (text[i] == '"') {
      start = ++i;
      while (i < n && text[i] != '"') ++i;
      end = i;
      // The next token may start right after the closing quote, without a separator: "a"b gives a
      // and b.
      if (i < n) ++i;  // the closing quote
    } else {
      // A quote inside a token only hides separators and stays in the text. Splitting say "x;y" at
      // ';' therefore keeps the statement whole with its quotes, and the later split at blanks
      // drops them and gives say and x;y.
      bool quoted = false;
      start = i;
      while (i < n && (quoted || !is_sep(text[i]))) {
        if (text[i] == '"') quoted = !quoted;
        ++i;
      }
      end = i;
    }
    tokens_[static_cast<std::size_t>(count_++)] = text.substr(start, end - start);
    while (i < n && is_sep(text[i])) ++i;
  }
}

// The same split with the C library's span scans: the text has no NUL byte before its
// terminator, so they stop exactly at its end.
void ScriptTokenizer::SplitTerminated(const char* separators) {
  const char* p = text_.data();
  // Four bytes fit two separators, the quote and the terminator left by the zero fill.
  char stops[4] = {};  // the separators and the double quote
  std::size_t k = std::strlen(separators);
  std::memcpy(stops, separators, k);
  stops[k] = '"';
  p += std::strspn(p, separators);
  while (*p != '\0') {
    if (count_ == kScriptMaxTokens) {
      tokens_cut_ = true;
      break;
    }
    const char* start;
    const char* end;
    if (*p == '"') {
      // Runs to the next double quote; both are dropped.
      start = ++p;
      p += std::strcspn(p, "\"");
      end = p;
      if (*p != '\0') ++p;
    } else {
      // Runs to a separator outside double quotes; the quotes stay in the token.
      start = p;
      // Each round stops at a separator, a quote or the end. A quote jumps to its partner and the
      // scan goes on, so a"b c"d e yields a"b c"d first. An unclosed quote takes the rest of the
      // text.
      for (;;) {
        p += std::strcspn(p, stops);
        if (*p != '"') break;
        ++p;
        p += std::strcspn(p, "\"");
        if (*p == '\0') break;
        ++p;
      }
      end = p;
    }
    tokens_[static_cast<std::size_t>(count_++)] = std::string_view(start, static_cast<std::size_t>(end - start));
    p += std::strspn(p, separators);
  }
}

// An index out of range gives an empty view, so callers can read a missing word as an empty one
// without checking the count.
std::string_view ScriptTokenizer::At(int i) const {
  if (i < 0 || i >= count_) return {};
  return tokens_[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- methods and classes

ScriptMethod::ScriptMethod(std::string_view name, ScriptHandler handler, std::string_view signature,
                           void* context, ScriptContextDeleter free_context)
    : ScriptMethod(name, signature, context, free_context) {
  handler_ = std::move(handler);
}

ScriptMethod::ScriptMethod(CommandTag, std::string_view name, ScriptCommand command, std::string_view signature,
                           void* context, ScriptContextDeleter free_context)
    : ScriptMethod(name, signature, context, free_context) {
  command_ = std::move(command);
}

// Both public forms delegate here to read the signature. Each letter is one argument, and a
// bracketed class name is one object argument stored as 'c'. For example "i[cam]s" gives the types
// i, c, s with "cam" kept as the class of slot 1. Anything past kScriptMaxArgs is ignored.
ScriptMethod::ScriptMethod(std::string_view name, std::string_view signature, void* context,
                           ScriptContextDeleter free_context)
    : context_(context),
      free_context_(free_context),
      name_(name.substr(0, kScriptNameMax)) {
  std::size_t i = 0;
  while (i < signature.size() && arg_count_ < kScriptMaxArgs) {
    const auto slot = static_cast<std::size_t>(arg_count_++);
    if (signature[i] == '[') {
      std::size_t close = signature.find(']', i);
      // Without a closing bracket the rest of the signature is the class name, and i then lands
      // past the end, which stops the loop.
      if (close == std::string_view::npos) close = signature.size();
      arg_types_[slot] = 'c';
      // The class names take space only in methods that have an object argument. A second resize
      // to the same size keeps the names already stored.
      arg_classes_.resize(kScriptMaxArgs);
      arg_classes_[slot] = std::string(signature.substr(i + 1, close - i - 1).substr(0, kScriptNameMax));
      i = close + 1;
    } else {
      arg_types_[slot] = signature[i++];
    }
  }
}

// The context belongs to the method only when a deleter was given; otherwise whoever registered it
// must keep it alive and free it.
ScriptMethod::~ScriptMethod() {
  if (free_context_ && context_) free_context_(context_);
}

// A context given at registration replaces the object, so such a method gets the same self for
// every variable it is called on. Commands return nothing, so the caller sees a default result.
ScriptResult ScriptMethod::Invoke(const ScriptArgs& args, void* object) const {
  void* self = context_ ? context_ : object;
  if (command_) {
    command_(args, self);
    return {};
  }
  if (!handler_) return {};
  return handler_(args, self);
}

ScriptClass::ScriptClass(std::string_view name, std::size_t method_capacity, ScriptClass* parent)
    : parent_(parent), name_(name.substr(0, kScriptNameMax)), methods_(method_capacity) {}

ScriptMethod* ScriptClass::AddMethod(std::string_view name, ScriptHandler handler, std::string_view signature,
                                     void* context, ScriptContextDeleter free_context) {
  return methods_.Add(name, std::make_unique<ScriptMethod>(name, std::move(handler), signature, context,
                                                           free_context));
}

ScriptMethod* ScriptClass::AddCommand(std::string_view name, ScriptCommand command, std::string_view signature,
                                      void* context, ScriptContextDeleter free_context) {
  return methods_.Add(name, std::make_unique<ScriptMethod>(ScriptMethod::CommandTag{}, name, std::move(command),
                                                           signature, context, free_context));
}

// Looks in the class itself and then up through its parents. The first match wins, so a class can
// override a parent's method by name. One hash serves every level.
ScriptMethod* ScriptClass::FindMethod(std::string_view name, std::uint32_t hash) const {
  for (const ScriptClass* c = this; c; c = c->parent_)
    if (ScriptMethod* m = c->methods_.Find(name, hash)) return m;
  return nullptr;
}

// ---------------------------------------------------------------- the scripter

tBlockArena* tObjectScripter::s_value_arena = nullptr;
int tObjectScripter::s_instances = 0;

// The first scripter creates the shared arena and the last one to go deletes it. The count is a
// plain int, so scripters must not be created or destroyed on several threads at once.
tObjectScripter::tObjectScripter() {
  if (s_instances++ == 0) s_value_arena = new tBlockArena();
  // The own class and its variable must exist before any command is registered: RegisterCommand
  // adds to own_class_, and ExecuteWords falls back to own_variable_.
  own_class_ = AddClass(std::make_unique<ScriptClass>("tObjectScripter", 256));
  own_variable_ = AddVariable("scripter", own_class_, this);
  RegisterCommand(
      "use", [this](const ScriptArgs& args, void*) { Use(args[0].s ? args[0].s : ""); }, "s");
  RegisterBuiltinTypes();
}

tObjectScripter::~tObjectScripter() {
  if (--s_instances == 0) {
    delete s_value_arena;
    s_value_arena = nullptr;
  }
}

std::uint32_t tObjectScripter::value_allocations() { return s_value_arena ? s_value_arena->allocations() : 0; }

// The memory is zeroed, so a new int reads 0, a new float 0.0 and a new string is empty. The arena
// exists whenever a scripter does.
void* tObjectScripter::AllocateValue(std::size_t size) {
  void* p = s_value_arena->Allocate(static_cast<std::uint32_t>(size));
  std::memset(p, 0, size);
  return p;
}

// The method names are what the rest of the scripter looks up: DefineVariable calls "create", a
// variable's name alone calls "print", a variable followed by an unknown word calls "set", and
// "as_int" supplies integer arguments.
void tObjectScripter::RegisterBuiltinTypes() {
  auto add_type = [this](const char* name) { return AddClass(std::make_unique<ScriptClass>(name, 64)); };

  // "int": 4 bytes; set reads a decimal number, or the value of the int variable a word names.
  ScriptClass* int_class = add_type("int");
  int_class->AddMethod("as_int", [](const ScriptArgs&, void* self) {
    return ScriptResult{*static_cast<std::int32_t*>(self), nullptr};
  }, "");
  // Writes into the caller's buffer instead of to the output. That buffer must hold
  // kScriptStringSize bytes, as those of PrintVariable and CopyToRotatingBuffer do.
  int_class->AddMethod("print", [](const ScriptArgs& args, void* self) {
    std::snprintf(args[0].s, kScriptStringSize, "%d", *static_cast<std::int32_t*>(self));
    return ScriptResult{};
  }, "s");
  int_class->AddMethod("set", [this, int_class](const ScriptArgs& args, void* self) {
    std::string_view text = args[0].s;
    // The name lookup comes before number parsing. A word that is neither an int variable nor a
    // number sets 0.
    const ScriptVariable* named = FindVariable(text);
    *static_cast<std::int32_t*>(self) = named && named->cls == int_class
                                            ? *static_cast<const std::int32_t*>(named->value)
                                            : ScriptParseInt(text);
    return ScriptResult{};
  }, "s");
  int_class->AddMethod("create", [this](const ScriptArgs&, void*) {
    return ScriptResult{0, AllocateValue(sizeof(std::int32_t))};
  }, "");
  // Values are not freed one by one; the storage stays with the arena until the last scripter is
  // destroyed.
  int_class->AddMethod("detroy", [](const ScriptArgs&, void*) { return ScriptResult{}; }, "");

  ScriptClass* float_class = add_type("float");
  float_class->AddMethod("as_int", [](const ScriptArgs&, void* self) {
    // The tests below are written as negations so that NaN, which fails every comparison, enters
    // the first branch and gives 0.
    float v = *static_cast<float*>(self);
    // Round in the current mode, saturating where the value leaves the int range.
    if (!(v > -2147483648.0f)) return ScriptResult{v < 0 ? INT32_MIN : 0, nullptr};
    // 2147483648 is the first float above the int range; the float just below it is 2147483520,
    // which converts without overflow.
    if (!(v < 2147483648.0f)) return ScriptResult{INT32_MAX, nullptr};
    return ScriptResult{FastFloatToInt(v), nullptr};
  }, "");
  float_class->AddMethod("print", [](const ScriptArgs& args, void* self) {
    std::snprintf(args[0].s, kScriptStringSize, "%.4f", static_cast<double>(*static_cast<float*>(self)));
    return ScriptResult{};
  }, "s");
  float_class->AddMethod("set", [](const ScriptArgs& args, void* self) {
    *static_cast<float*>(self) = ScriptParseFloat(args[0].s);
    return ScriptResult{};
  }, "s");
  float_class->AddMethod("create", [this](const ScriptArgs&, void*) {
    return ScriptResult{0, AllocateValue(sizeof(float))};
  }, "");
  float_class->AddMethod("detroy", [](const ScriptArgs&, void*) { return ScriptResult{}; }, "");

  // "string": 256 bytes; every copy keeps at most 255 characters and the terminator.
  ScriptClass* string_class = add_type("string");
  string_class->AddMethod("print", [](const ScriptArgs& args, void* self) {
    std::snprintf(args[0].s, kScriptStringSize, "%s", static_cast<const char*>(self));
    return ScriptResult{};
  }, "s");
  string_class->AddMethod("set", [](const ScriptArgs& args, void* self) {
    std::snprintf(static_cast<char*>(self), kScriptStringSize, "%s", args[0].s);
    return ScriptResult{};
  }, "s");
  string_class->AddMethod("create", [this](const ScriptArgs&, void*) {
    return ScriptResult{0, AllocateValue(kScriptStringSize)};
  }, "");
  string_class->AddMethod("detroy", [](const ScriptArgs&, void*) { return ScriptResult{}; }, "");
}

void tObjectScripter::RegisterCommand(std::string_view name, ScriptCommand handler, std::string_view signature,
                                      void* context, ScriptContextDeleter free_context) {
  own_class_->AddCommand(name, std::move(handler), signature, context, free_context);
}

// Does not check for an existing name; RegisterVariable and DefineVariable do that before they
// call it. The value pointer is stored as given, so it must stay valid for as long as scripts can
// reach the variable.
ScriptVariable* tObjectScripter::AddVariable(std::string_view name, ScriptClass* cls, void* value) {
  auto var = std::make_unique<ScriptVariable>();
  var->cls = cls;
  var->value = value;
  return variables_.Add(name, std::move(var));
}

// Binds a name to storage the caller owns. Unlike DefineVariable, it refuses a name that is
// already in use even when the class matches.
ScriptVariable* tObjectScripter::RegisterVariable(std::string_view type_name, std::string_view name,
                                                  void* address) {
  // Cut before the lookup so that the duplicate check sees the name as it will be stored. Two long
  // names that agree in their first kScriptNameMax characters count as the same.
  name = name.substr(0, std::min(name.size(), kScriptNameMax));
  if (FindVariable(name)) {
    Print("Variable \"" + std::string(name) + "\" already exists!");
    return nullptr;
  }
  ScriptClass* cls = FindClass(type_name);
  if (!cls) {
    Print("Unknown class \"" + std::string(type_name) + "\"");
    return nullptr;
  }
  return AddVariable(name, cls, address);
}

ScriptClass* tObjectScripter::AddClass(std::unique_ptr<ScriptClass> cls) {
  // Copied first, because the class that holds the name is moved away in the next call.
  std::string name = cls->name();
  return classes_.Add(name, std::move(cls));
}

// Finds or creates: an existing variable of the same class is returned as it is, which lets SetInt
// and its siblings both define and overwrite. A variable of another class is reported and left
// unchanged, while an unknown type gives null without a message.
ScriptVariable* tObjectScripter::DefineVariable(std::string_view name, std::string_view type_name) {
  name = name.substr(0, std::min(name.size(), kScriptNameMax));
  ScriptClass* cls = FindClass(type_name);
  if (!cls) return nullptr;
  if (ScriptVariable* var = FindVariable(name)) {
    if (var->cls == cls) return var;
    Print("Wrong class on direct access to var \"" + std::string(name) + "\"");
    return nullptr;
  }
  ScriptMethod* create = cls->FindMethod("create");
  if (!create) return nullptr;
  void* storage = create->Invoke(ScriptArgs{}, nullptr).ptr;
  if (!storage) return nullptr;
  return AddVariable(name, cls, storage);
}

// The class name must match exactly; parent classes are not considered. The getters turn the null
// result into 0, 0.0 or an empty string after the message has been printed here.
ScriptVariable* tObjectScripter::FindVariableOfClass(std::string_view name, std::string_view type_name) {
  ScriptVariable* var = FindVariable(name);
  if (!var) {
    Print("Could not find variable \"" + std::string(name) + "\"");
    return nullptr;
  }
  if (var->cls->name() != type_name) {
    Print("Wrong class on direct access to variable \"" + std::string(name) + "\"");
    return nullptr;
  }
  return var;
}

void tObjectScripter::SetInt(std::string_view name, std::int32_t value) {
  if (ScriptVariable* var = DefineVariable(name, "int")) *static_cast<std::int32_t*>(var->value) = value;
}

std::int32_t tObjectScripter::GetInt(std::string_view name) {
  ScriptVariable* var = FindVariableOfClass(name, "int");
  return var ? *static_cast<std::int32_t*>(var->value) : 0;
}

void tObjectScripter::SetFloat(std::string_view name, float value) {
  if (ScriptVariable* var = DefineVariable(name, "float")) *static_cast<float*>(var->value) = value;
}

float tObjectScripter::GetFloat(std::string_view name) {
  ScriptVariable* var = FindVariableOfClass(name, "float");
  return var ? *static_cast<float*>(var->value) : 0.0f;
}

void tObjectScripter::SetString(std::string_view name, std::string_view text) {
  ScriptVariable* var = DefineVariable(name, "string");
  if (!var) return;
  auto* out = static_cast<char*>(var->value);
  std::size_t n = std::min(text.size(), kScriptStringSize - 1);
  if (n) std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

const char* tObjectScripter::GetString(std::string_view name) {
  ScriptVariable* var = FindVariableOfClass(name, "string");
  // Hands out a copy, so a later SetString does not change the text the caller holds, though later
  // uses of the rotating buffers will.
  return CopyToRotatingBuffer(var ? static_cast<const char*>(var->value) : "");
}

// An unknown name clears the current object just as an empty one does, without a message.
void tObjectScripter::Use(std::string_view name) { current_ = name.empty() ? nullptr : FindVariable(name); }

void tObjectScripter::Print(std::string_view text) {
  // A negative limit means unlimited. Past the limit a message is only counted, and RunText
  // reports the count when the file ends.
  if (message_limit_ >= 0) {
    if (messages_printed_ >= message_limit_) {
      ++messages_dropped_;
      return;
    }
    ++messages_printed_;
  }
  // The prefix is made only for a message that is printed.
  std::string line;
  if (file_name_) line = *file_name_ + ":" + std::to_string(file_line_) + ": ";
  line.append(text);
  if (output_)
    output_->AddLine(line.c_str());
  else
    platform::Log(line);
}

void tObjectScripter::PrintVariable(const ScriptVariable& var) {
  ScriptMethod* print = var.cls->FindMethod("print");
  if (!print) return;
  // Zeroed so that a print method which writes nothing yields an empty message and not stray
  // bytes.
  char text[kScriptStringSize] = {};
  ScriptArgs args{};
  args[0].s = text;
  print->Invoke(args, var.value);
  Print(text);
}

// ---------------------------------------------------------------- execution

void tObjectScripter::ExecuteText(std::string_view text) {
  // Stops scripts that run scripts without end. The counter is shared with RunText: a running file
  // takes one level, and each of its lines that goes through here takes another while it runs.
  if (depth_ >= kScriptMaxDepth) {
    Print("Scripts nested too deeply; statement ignored");
    return;
  }
  ++depth_;
  ScriptTokenizer statements;
  statements.Split(text, ';');
  if (statements.text_cut()) Print("Line cut to 1023 characters");
  for (int i = 0; i < statements.count(); ++i) ExecuteLine(statements[i]);
  --depth_;
}

// Runs a single statement: ';' does not split here and is an ordinary character of a word.
void tObjectScripter::ExecuteLine(std::string_view line) { ExecuteStatement(line, true); }

void tObjectScripter::ExecuteStatement(std::string_view line, bool with_current) {
  ScriptTokenizer tokens;
  tokens.Split(line, ' ');
  ExecuteWords(tokens, with_current);
}

// The first word is tried as a method of the "use" object, or, without one, as a variable and then
// as a command. With an int variable volume, "volume" prints it, while "volume 5" looks for a
// method called 5, finds none and passes "5" to the class's "set".
void tObjectScripter::ExecuteWords(const ScriptTokenizer& tokens, bool with_current) {
  if (tokens.tokens_cut()) Print("Too many words: only the first 32 are used");
  // A blank statement names no method: it is reported like any unknown one.
  std::string_view t0 = tokens.At(0);
  // The first word is looked up as a variable and, most often, as a method: hashed once.
  const std::uint32_t t0_hash = ScriptNameHash(t0);
  // Index of the first argument word: 1 when the first word is the method, 2 when it names the
  // object.
  int next = 1;

  // Choose the object and the method name.
  ScriptVariable* object;
  std::string_view method_name;
  // While an object is in use its methods come first, even if a variable has the same name as the
  // word.
  if (with_current && current_) {
    object = current_;
    method_name = t0;
  } else if (ScriptVariable* var = t0.empty() ? nullptr : variables_.Find(t0, t0_hash)) {
    if (tokens.count() <= 1) {
      PrintVariable(*var);
      return;
    }
    object = var;
    method_name = tokens.At(1);
    next = 2;
  } else {
    object = own_variable_;
    method_name = t0;
  }

  // The stored hash belongs to the first word, so it may be reused only when that word is also the
  // method name.
  ScriptMethod* method =
      next == 1 ? object->cls->FindMethod(method_name, t0_hash) : object->cls->FindMethod(method_name);
  if (!method && with_current && current_) {
    // Not a method of the current object: the line means what it means without "use".
    ExecuteWords(tokens, false);
    return;
  }
  if (!method) {
    if (object == own_variable_) Print("Unrecognized object or method");
    // A variable followed by a value assigns it through its class's "set".
    if (ScriptMethod* set = object->cls->FindMethod("set")) {
      ScriptArgs args{};
      // Only the one word is passed on, so "volume 5 6" assigns 5.
      args[0].s = CopyToRotatingBuffer(method_name);
      set->Invoke(args, object->value);
    }
    return;
  }

  // The mismatch is only reported and the call still happens. Missing words read as empty, giving
  // 0, an empty string or a null object, and extra words are ignored.
  if (tokens.count() - next != method->arg_count())
    Print("Bad number of arguments for function \"" + std::string(method_name) + "\"");

  ScriptArgs args{};
  for (int k = 0; k < kScriptMaxArgs; ++k) {
    if (k >= method->arg_count()) break;
    std::string_view token = tokens.At(next + k);
    ScriptArg& arg = args[static_cast<std::size_t>(k)];
    switch (method->arg_type(k)) {
      case 'i': {
        const ScriptVariable* var = token.empty() ? nullptr : FindVariable(token);
        // A variable of any class with "as_int" will do: a float variable holding 2.75 passes 3
        // when rounding to nearest. Other words are parsed as numbers.
        ScriptMethod* as_int = var ? var->cls->FindMethod("as_int") : nullptr;
        arg.i = as_int ? as_int->Invoke(ScriptArgs{}, var->value).i : ScriptParseInt(token);
        break;
      }
      case 'f':
        arg.f = ScriptParseFloat(token);
        break;
      case 's':
        // The handler gets a rotating buffer and must copy the text if it wants to keep it.
        arg.s = CopyToRotatingBuffer(token);
        break;
      case 'c': {
        const ScriptVariable* var = token.empty() ? nullptr : FindVariable(token);
        // An unknown name or a missing word gives null, so handlers with object arguments must
        // expect it.
        arg.obj = var ? var->value : nullptr;
        break;
      }
      default:
        break;
    }
  }
  method->Invoke(args, object->value);
}

bool tObjectScripter::ExecuteConfigFile(const std::string& path, const ScriptLineFilter& filter,
                                        int max_messages) {
  return RunFile(path, true, filter, max_messages);
}

// The -1 sets no message limit for this file; a limit already set by an enclosing file still
// applies.
bool tObjectScripter::ExecuteFile(const std::string& path) { return RunFile(path, false, nullptr, -1); }

bool tObjectScripter::RunFile(const std::string& path, bool config, const ScriptLineFilter& filter,
                              int max_messages) {
  if (depth_ >= kScriptMaxDepth) {
    Print("Scripts nested too deeply; file not run (" + path + ")");
    return false;
  }
  std::error_code ec;
  std::ifstream in;
  // On some platforms opening a directory as a stream succeeds, so directories are ruled out
  // first. The error code form keeps a bad path from throwing.
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    Print("Cannot execute config file (" + path + ")");
    return false;
  }
  // The whole file is in memory before the first line runs, so a command may rewrite or remove the
  // file without disturbing this run.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RunText(std::filesystem::path(path).filename().string(), text, config, filter, max_messages);
  return true;
}

bool tObjectScripter::ExecuteConfigText(std::string_view name, std::string_view text,
                                        const ScriptLineFilter& filter, int max_messages) {
  if (depth_ >= kScriptMaxDepth) {
    Print("Scripts nested too deeply; file not run (" + std::string(name) + ")");
    return false;
  }
  RunText(std::string(name), text, true, filter, max_messages);
  return true;
}

void tObjectScripter::RunText(const std::string& file_name, std::string_view text, bool config,
                              const ScriptLineFilter& filter, int max_messages) {
  // Messages of this file carry its name and line; a nested file keeps its own.
  const std::string* saved_name = file_name_;
  const int saved_line = file_line_;
  // A file with its own limit starts its own counts. One without a limit keeps adding to those of
  // the file that ran it.
  int saved_limit = message_limit_, saved_printed = messages_printed_, saved_dropped = messages_dropped_;
  if (max_messages >= 0) {
    message_limit_ = max_messages;
    messages_printed_ = 0;
    messages_dropped_ = 0;
  }
  ++depth_;

  // Holds from one '[' line to the next and is seen only by the filter.
  std::string section;
  std::string line;
  int line_number = 0;
  std::size_t pos = 0;
  // Lines end at '\n'; a last line without one counts, an empty tail after the last does not.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line.assign(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_number;
    file_name_ = &file_name;
    file_line_ = line_number;
    // Drops the carriage return of files with Windows line ends, which would otherwise stick to
    // the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    if (line.size() > kScriptFileLineMax) {
      line.resize(kScriptFileLineMax);
      Print("Line cut to 511 characters; the rest is ignored");
    }
    if (line.empty()) continue;
    // Only the very first character marks a comment or a section; a line with a blank before the
    // '#' is executed.
    const char first = line[0];
    if (first == '#') continue;
    if (config && (first == ';' || first == '[')) {
      if (first == '[') {
        std::size_t close = line.find(']');
        // "[sound]" gives sound; without the closing bracket the rest of the line is taken.
        section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      }
      continue;
    }
    if (config) {
      // Only the first '=' is replaced, so "volume=5" runs as "volume 5" and "key=a=b" passes a=b
      // as the value.
      if (std::size_t eq = line.find('='); eq != std::string::npos) line[eq] = ' ';
    }
    if (!filter) {
      ExecuteText(line);
      continue;
    }
    // The filter judges each statement by its first word, so the line is split here and not in
    // ExecuteText: "a 1; b 2" asks it twice. Blank statements are passed over without a message on
    // this path.
    ScriptTokenizer statements;
    statements.Split(line, ';');
    for (int i = 0; i < statements.count(); ++i) {
      ScriptTokenizer words;
      words.Split(statements[i], ' ');
      if (words.count() == 0) continue;
      switch (filter(section, words[0])) {
        case ScriptLineVerdict::kRun:
          ExecuteWords(words, true);
          break;
        case ScriptLineVerdict::kSkip:
          break;
        case ScriptLineVerdict::kReject:
          Print("Ignored \"" + std::string(words[0].substr(0, kScriptNameMax)) + "\": not a settings key");
          break;
      }
    }
  }
  --depth_;
  // The outer state is restored before the summary is printed, so the summary counts against the
  // outer limit and carries the outer file's position. With a limit of 10 and 13 messages it
  // reports 3 more.
  file_name_ = saved_name;
  file_line_ = saved_line;
  if (max_messages >= 0) {
    int dropped = messages_dropped_;
    message_limit_ = saved_limit;
    messages_printed_ = saved_printed;
    messages_dropped_ = saved_dropped;
    if (dropped > 0) Print(file_name + ": " + std::to_string(dropped) + " more messages");
  }
}

// ---------------------------------------------------------------- completion

namespace {
// The typed word, an offered name and the whole result have separate limits. Names are compared
// with the cut word, so only its first 31 characters decide what matches.
constexpr std::size_t kCompletionWordMax = 31;
constexpr std::size_t kCompletionNameMax = 63;
constexpr std::size_t kCompletionTextMax = 255;
}  // namespace

// Works out what the last word of the line can be and keeps the text before it as the prefix. Mode
// 1 completes an argument with variable names, mode 2 a method of completion_object_, and mode 3 a
// first word with variables and then commands. Calling NextCompletion repeatedly then steps
// through the matches.
const char* tObjectScripter::BeginCompletion(std::string_view line) {
  ScriptTokenizer tokens;
  tokens.Split(line, ' ');
  const int n = tokens.count();
  std::string_view w = tokens.At(0);
  completion_prefix_.clear();
  completion_index_ = 0;

  // With "use" active the first word is a method of the current object.
  const ScriptVariable* object = current_;
  int method_token = 0;
  if (!object && !w.empty()) {
    object = FindVariable(w);
    if (object) {
      completion_prefix_.assign(w);
      completion_prefix_ += ' ';
      w = tokens.At(1);
      method_token = 1;
    }
  }

  if (!object) {
    // One word completes variables and commands; an empty line offers the commands only.
    if (n == 1) {
      completion_mode_ = 3;
      completion_object_ = nullptr;
      completion_word_.assign(w.substr(0, kCompletionWordMax));
      return NextCompletion();
    }
    object = own_variable_;
  }

  const ScriptMethod* method = object->cls->FindMethod(w);
  // Follows ExecuteWords: a word that is no method of the object in use is tried as a command.
  if (!method && current_ && object == current_) {
    object = own_variable_;
    method = object->cls->FindMethod(w);
  }
  completion_object_ = object;
  if (!method) {
    completion_mode_ = 2;
    completion_word_.assign(w.substr(0, kCompletionWordMax));
  } else {
    completion_mode_ = 1;
    completion_prefix_.append(w);
    completion_prefix_ += ' ';
    // Finished arguments move into the prefix, joined by single blanks. For "cam move a b", with
    // cam a variable and move its method, the prefix becomes "cam move a " and b is completed. For
    // "cam move" alone the word is empty, so every variable matches.
    for (int k = method_token + 1; k < n - 1; ++k) {
      completion_prefix_ += tokens[k];
      completion_prefix_ += ' ';
    }
    std::string_view last = n - 1 > method_token ? tokens.At(n - 1) : std::string_view{};
    completion_word_.assign(last.substr(0, kCompletionWordMax));
  }
  if (completion_prefix_.size() > kCompletionTextMax) completion_prefix_.resize(kCompletionTextMax);
  return NextCompletion();
}

// Each call rescans the tables and takes the match numbered completion_index_. With two matches,
// successive calls return the first, the second, the typed word itself and then the first again.
const char* tObjectScripter::NextCompletion() {
  // Shared by both scans, so in mode 3 the numbering runs on from the variables into the commands.
  int count = -1;
  const std::string* found = nullptr;
  auto scan_variables = [&] {
    for (std::size_t i = 0; i < variables_.count() && !found; ++i)
      if (IsPrefixOf(variables_.NameAt(i), completion_word_) && ++count == completion_index_)
        found = &variables_.NameAt(i);
  };
  auto scan_methods = [&](const ScriptClass* cls) {
    const auto& methods = cls->methods();
    for (std::size_t i = 0; i < methods.count() && !found; ++i)
      if (IsPrefixOf(methods.NameAt(i), completion_word_) && ++count == completion_index_)
        found = &methods.NameAt(i);
  };
  switch (completion_mode_) {
    case 1:
      scan_variables();
      break;
    case 2:
      if (completion_object_) scan_methods(completion_object_->cls);
      break;
    case 3:
      scan_variables();
      if (!found) scan_methods(own_class_);
      break;
    default:
      break;
  }

  std::string_view word = completion_word_;
  if (found)
    word = std::string_view(*found).substr(0, kCompletionNameMax);
  else
    completion_index_ = -1;
  // After a miss the index was set to -1, so this brings it back to 0 and the cycle restarts.
  ++completion_index_;
  completion_result_ = completion_prefix_;
  completion_result_.append(word);
  if (completion_result_.size() > kCompletionTextMax) completion_result_.resize(kCompletionTextMax);
  // The pointer refers to a member string and holds only until the next completion call.
  return completion_result_.c_str();
}

}  // namespace core
