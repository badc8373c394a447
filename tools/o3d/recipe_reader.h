#pragma once
// The words of a recipe as the statement parsers read them: tokens with their file,
// line and column, the checks every statement shares (numbers, names, colours,
// paths inside the project) and the first error, "file:line:column: message".
// Statements live in several files (recipe.cpp, recipe_scene.cpp, ...); each reads
// through a RecipeReader.
#include <cstdint>
#include <string>
#include <vector>

#include "recipe.h"

namespace o3d::recipe {

struct Token {
  std::string text;
  bool quoted = false;
  bool newline = false;
  int line = 0;
  int column = 0;
  int file = 0;  // index into the recipe's file names
};

// What every file of one build shares: the options, the file names for errors,
// and the folders their relative paths start from.
struct Context {
  const RecipeOptions* options;
  std::vector<std::string> files;
  std::vector<std::string> directories;
};

std::string Where(const Context& ctx, int file, int line, int column);

// A path named in file `file`, resolved against its folder. Absolute paths, and
// paths leaving the project's root, are refused with the reason in *why.
bool ResolvePath(const Context& ctx, int file, const std::string& path, std::string* resolved, std::string* why);

class RecipeReader {
 public:
  RecipeReader(std::vector<Token> tokens, Context* ctx) : t_(std::move(tokens)), ctx_(ctx) {}

  bool Ok() const { return ok_; }
  const Context& Ctx() const { return *ctx_; }
  // The next token (a newline token at the end).
  const Token& Next();
  // The next token's text on this line, or "".
  std::string Peek() const;
  bool AtLineEnd() const;
  // True when a newline lies between the token just read and the next one.
  bool AfterNewline() const { return pos_ > 0 && pos_ <= t_.size() && t_[pos_ - 1].newline; }
  // Skips the token when it is `word` on this line.
  bool Accept(const char* word);
  // Skips newlines; false at the end of the recipe.
  bool SkipNewlines();
  // The first failure wins; it names the file, line and column of the token just read.
  void Fail(const std::string& message);
  // The same, naming the token at `token`.
  void FailAt(size_t token, const std::string& message);
  // Where the token just read stands, for messages reported later.
  size_t Position() const { return pos_ > 0 ? pos_ - 1 : 0; }
  std::string WhereAt(size_t token) const;
  // A file named by the token just read, resolved under the project's root and
  // added to the sources read.
  bool Path(const std::string& path, std::string* resolved);
  uint64_t Number(const char* what, uint64_t max);
  int64_t Signed(const char* what, int64_t min, int64_t max);
  float Float(const char* what);
  // Degrees turned into the engine's 16-bit angle, round(deg * 65536 / 360) mod 65536.
  uint16_t Angle(const char* what);
  std::string Name(const char* what);
  // 0xRRGGBB is opaque; 0xAARRGGBB carries its alpha.
  uint32_t Colour();
  // Reads `text` as recipe statements standing right after the current statement's
  // line: a procedural builder writes its shapes as ordinary statements. Errors in
  // them name this statement's place and `label`, then the generated line.
  void Expand(const std::string& label, const std::string& text);

 protected:
  std::vector<Token> t_;
  Context* ctx_;
  size_t pos_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace o3d::recipe
