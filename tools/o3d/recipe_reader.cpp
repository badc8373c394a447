/*
 * Walks a list of tokens with one cursor, pos_, and turns them into checked values. The value
 * readers go through Next, which steps the cursor, and then test the whole token. The first
 * failure is kept in ok_ and error_ while later reads still advance, so a caller can read several
 * values in a row and test Ok once. Fail names the token before the cursor, so a check made after
 * further reads needs a saved Position and FailAt.
 */
#include "recipe_reader.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace o3d::recipe {

std::string Where(const Context& ctx, int file, int line, int column) {
  return ctx.files[static_cast<size_t>(file)] + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

bool ResolvePath(const Context& ctx, int file, const std::string& path, std::string* resolved, std::string* why) {
  namespace fs = std::filesystem;
  if (path.empty() || fs::path(path).is_absolute() || path.find('\\') != std::string::npos) {
    *why = "path '" + path + "' must be relative, with forward slashes";
    return false;
  }
  const fs::path full = (fs::path(ctx.directories[static_cast<size_t>(file)]) / path).lexically_normal();
  const std::string& root = ctx.options->root;
  if (!root.empty()) {
    // Compares normalised text, so neither path has to exist. With root /p, a file /q/a becomes
    // ../q/a and is refused for its leading "..".
    const fs::path inside = fs::absolute(full).lexically_normal().lexically_relative(fs::absolute(root).lexically_normal());
    if (inside.empty() || *inside.begin() == "..") {
      *why = "path '" + path + "' leaves the project's folder";
      return false;
    }
  }
  *resolved = full.string();
  return true;
}

const Token& RecipeReader::Next() {
  // Marked as a newline so that callers see the end of the recipe as the end of a line; the cursor
  // does not move past the list.
  static const Token end{"", false, true, 0};
  if (pos_ >= t_.size()) return end;
  return t_[pos_++];
}

std::string RecipeReader::Peek() const {
  return pos_ < t_.size() && !t_[pos_].newline ? t_[pos_].text : std::string();
}

bool RecipeReader::AtLineEnd() const { return pos_ >= t_.size() || t_[pos_].newline; }

bool RecipeReader::Accept(const char* word) {
  // A quoted word never matches, which lets a name be spelt like a keyword.
  if (AtLineEnd() || t_[pos_].quoted || t_[pos_].text != word) return false;
  ++pos_;
  return true;
}

bool RecipeReader::SkipNewlines() {
  while (pos_ < t_.size() && t_[pos_].newline) ++pos_;
  return pos_ < t_.size();
}

void RecipeReader::Fail(const std::string& message) {
  if (!ok_) return;
  ok_ = false;
  error_ = WhereAt(pos_ > 0 && pos_ <= t_.size() ? pos_ - 1 : (pos_ < t_.size() ? pos_ : t_.size() - 1)) + message;
}

void RecipeReader::FailAt(size_t token, const std::string& message) {
  if (!ok_) return;
  ok_ = false;
  error_ = WhereAt(token) + message;
}

std::string RecipeReader::WhereAt(size_t token) const {
  if (t_.empty()) return Where(*ctx_, 0, 1, 1);
  const Token& at = t_[std::min(token, t_.size() - 1)];
  return Where(*ctx_, at.file, at.line, at.column);
}

bool RecipeReader::Path(const std::string& path, std::string* resolved) {
  // The token's own file picks the folder, so a path is relative to the file that holds it.
  const Token& at = t_[pos_ > 0 ? pos_ - 1 : 0];
  std::string why;
  if (!ResolvePath(*ctx_, at.file, path, resolved, &why)) {
    Fail(why);
    return false;
  }
  if (ctx_->options->sources) ctx_->options->sources->push_back(*resolved);
  return true;
}

uint64_t RecipeReader::Number(const char* what, uint64_t max) {
  const Token& tok = Next();
  const std::string& s = tok.text;
  uint64_t v = 0;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const char* first = s.data() + (hex ? 2 : 0);
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v, hex ? 16 : 10);
  // Comparing `end` with the end of the text refuses trailing characters such as 12a, and ec
  // catches values beyond 64 bits.
  if (s.empty() || tok.quoted || ec != std::errc() || end != s.data() + s.size() || v > max) {
    Fail(std::string("bad ") + what + " '" + s + "'");
    return 0;
  }
  return v;
}

int64_t RecipeReader::Signed(const char* what, int64_t min, int64_t max) {
  const Token& tok = Next();
  const std::string& s = tok.text;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || tok.quoted || ec != std::errc() || end != s.data() + s.size() || v < min || v > max) {
    Fail(std::string("bad ") + what + " '" + s + "'");
    return 0;
  }
  return v;
}

float RecipeReader::Float(const char* what) {
  const Token& tok = Next();
  const std::string& s = tok.text;
  float v = 0;
  // from_chars takes no leading plus, so it is stepped over here. It does accept inf and nan,
  // hence the isfinite test below.
  const char* first = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (s.empty() || tok.quoted || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    Fail(std::string("bad ") + what + " '" + s + "'");
    return 0;
  }
  return v;
}

uint16_t RecipeReader::Angle(const char* what) {
  const double degrees = Float(what);
  const double turn = std::round(degrees * 65536.0 / 360.0);
  // The fmod comes before the cast to keep huge angles within int64_t. The next line lifts
  // negatives: -90 gives -16384, then 49152.
  const int64_t v = static_cast<int64_t>(std::fmod(turn, 65536.0));
  return static_cast<uint16_t>(((v % 65536) + 65536) % 65536);
}

std::string RecipeReader::Name(const char* what) {
  const Token& tok = Next();
  if (tok.newline || tok.text.empty()) Fail(std::string("missing ") + what);
  if (tok.text.size() > 255) Fail(std::string(what) + " longer than 255 bytes");
  if (tok.text.find('\0') != std::string::npos) Fail(std::string(what) + " holds a NUL byte");
  return tok.text;
}

uint32_t RecipeReader::Colour() {
  // The length is taken before Number moves on, because only the spelling tells the forms apart:
  // 0x102030 has 8 characters and becomes opaque, while 0x00102030 has 10 and keeps its zero
  // alpha.
  const std::string text = Peek();
  uint32_t v = static_cast<uint32_t>(Number("colour", 0xFFFFFFFF));
  if (text.size() <= 8) v |= 0xFF000000u;
  return v;
}

}  // namespace o3d::recipe
