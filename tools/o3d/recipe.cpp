/*
 * Turns the text of a recipe into the bytes of a root chunk, or into the pixels of a loose
 * picture. The text is first cut into one flat token list, with `${name}` values filled in and
 * included files spliced in place. The parser then walks that list statement by statement and
 * appends chunks to a body, which is wrapped in the root at the end. Tokens carry an index into
 * the context's parallel lists of file names and directories, so errors and paths can be traced to
 * where they were written. Palettes, meshes and the object table live across the walk, so the
 * order of statements matters. A failure clears `ok_`, which ends the walk before the output bytes
 * are set.
 */
#include "recipe.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "font_build.h"
#include "o3d_writer.h"
#include "pixel_font.h"
#include "recipe_extensions.h"
#include "recipe_mesh.h"
#include "recipe_objects.h"
#include "recipe_picture.h"
#include "recipe_reader.h"
#include "recipe_scene.h"

namespace o3d {

namespace recipe {

namespace {
// The map is a function-local static, built on first use, so a statement can be registered from
// another file's static initialiser whatever order those run in.
std::map<std::string, StatementHandler>& Extensions() {
  static std::map<std::string, StatementHandler> handlers;
  return handlers;
}
}  // namespace

// Registering a word a second time replaces its earlier handler.
void RegisterStatement(const std::string& word, StatementHandler handler) { Extensions()[word] = handler; }

// Gives null for a word nobody registered, which Run turns into the "unknown statement" error. The
// lookup uses find rather than [], so asking does not add an entry.
StatementHandler FindStatement(const std::string& word) {
  const auto it = Extensions().find(word);
  return it == Extensions().end() ? nullptr : it->second;
}

}  // namespace recipe

using recipe::Context;
using recipe::RecipeReader;
using recipe::Token;
using recipe::Where;
using recipe::ResolvePath;

namespace {

// The recipe itself is depth 0 and each include adds one, so a file that includes itself ends in
// an error instead of endless recursion. Expand also passes this value as its depth, to refuse
// includes in generated text.
constexpr int kMaxIncludeDepth = 16;

// ${name} is replaced by the value given with -D; an unknown name is an error.
bool Substitute(const Context& ctx, Token* tok, std::string* error) {
  size_t at = tok->text.find("${");
  while (at != std::string::npos) {
    const size_t close = tok->text.find('}', at + 2);
    if (close == std::string::npos) {
      *error = Where(ctx, tok->file, tok->line, tok->column) + "'${' without '}'";
      return false;
    }
    // For "a${n}b" with n=xy: `at` is 1, `close` is 4, the name is "n", and four characters are
    // replaced, giving "axyb".
    const std::string name = tok->text.substr(at + 2, close - at - 2);
    const auto found = ctx.options->defines.find(name);
    if (found == ctx.options->defines.end()) {
      *error = Where(ctx, tok->file, tok->line, tok->column) + "'" + name + "' is not defined (-D " + name + "=...)";
      return false;
    }
    tok->text.replace(at, close + 1 - at, found->second);
    // The search goes on after the inserted value, so a "${" inside a value is left as it stands.
    // A value that names itself therefore cannot loop.
    at = tok->text.find("${", at + found->second.size());
  }
  return true;
}

// Declared ahead because the two functions call each other: an include leads from Tokenise to
// TokeniseFile and back.
bool Tokenise(Context& ctx, const std::string& text, int file, int depth, std::vector<Token>* out, std::string* error);

// Appends the tokens of an included file to `out`. The path is resolved against the file that
// holds the include, and failures to find, open or nest it are reported at the include's own
// position.
bool TokeniseFile(Context& ctx, const Token& at, const std::string& path, int depth, std::vector<Token>* out,
                  std::string* error) {
  std::string resolved, why;
  if (!ResolvePath(ctx, at.file, path, &resolved, &why)) {
    *error = Where(ctx, at.file, at.line, at.column) + why;
    return false;
  }
  if (depth >= kMaxIncludeDepth) {
    *error = Where(ctx, at.file, at.line, at.column) + "includes nested deeper than " + std::to_string(kMaxIncludeDepth);
    return false;
  }
  std::ifstream in(resolved, std::ios::binary);
  if (!in) {
    *error = Where(ctx, at.file, at.line, at.column) + "cannot read '" + path + "'";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ctx.options->sources) ctx.options->sources->push_back(resolved);
  // Both lists must grow together: a token's `file` number indexes either one, and the new file's
  // number is the last index after these two lines.
  ctx.files.push_back(resolved);
  ctx.directories.push_back(std::filesystem::path(resolved).parent_path().string());
  return Tokenise(ctx, text, static_cast<int>(ctx.files.size() - 1), depth + 1, out, error);
}

// Cuts text into words, quoted strings, braces and line ends, appending to whatever `out` already
// holds. Line ends are tokens because statements end at them. A '#' starts a comment only where a
// token could begin; inside a word, as in a#b, it is an ordinary character.
bool Tokenise(Context& ctx, const std::string& text, int file, int depth, std::vector<Token>* out, std::string* error) {
  int line = 1;
  size_t lineStart = 0;
  size_t i = 0;
  // `out` may already hold tokens from an including file. This index marks where the current text
  // starts, and comparing with it first also keeps the `n - 4` lookups below from going under zero
  // when the first statement of all is an include.
  const size_t firstOfFile = out->size();
  auto column = [&](size_t at) { return static_cast<int>(at - lineStart) + 1; };
  // Values are filled in after the cut, so one with spaces, quotes or braces stays inside its
  // single token and cannot start a new statement or block. Quoted strings are substituted too.
  auto push = [&](Token t) -> bool {
    if (!t.newline && !Substitute(ctx, &t, error)) return false;
    out->push_back(std::move(t));
    return true;
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      // The token takes the old line number and the column on the old line; `line` and `lineStart`
      // move on only afterwards.
      if (!push(Token{"", false, true, line++, column(i), file})) return false;
      ++i;
      lineStart = i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      // Kept before the scan so that an unterminated string is reported at its opening quote.
      const int col = column(i);
      std::string str;
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\n') break;
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        str += text[i++];
      }
      if (i >= text.size() || text[i] != '"') {
        *error = Where(ctx, file, line, col) + "unterminated string";
        return false;
      }
      ++i;
      if (!push(Token{str, true, false, line, col, file})) return false;
    } else if (c == '{' || c == '}') {
      if (!push(Token{std::string(1, c), false, false, line, column(i), file})) return false;
      ++i;
    } else {
      size_t j = i;
      while (j < text.size() && std::string_view(" \t\r\n{}\"").find(text[j]) == std::string_view::npos) {
        // ${name} belongs to the word, braces and all.
        if (text[j] == '$' && j + 1 < text.size() && text[j + 1] == '{') {
          // The closing brace must come before the line ends. Without it the '$' is an ordinary
          // character and the '{' after it ends the word and becomes a token of its own.
          const size_t close = text.find_first_of("}\n", j + 2);
          if (close != std::string::npos && text[close] == '}') {
            j = close + 1;
            continue;
          }
        }
        ++j;
      }
      if (!push(Token{text.substr(i, j - i), false, false, line, column(i), file})) return false;
      i = j;
    }
    // `include "file"` as a whole line: the file's tokens take its place.
    const size_t n = out->size();
    // The test waits for the line end and looks back at the last tokens: a line end or the start
    // of this text, then an unquoted `include`, then exactly one token. The path has had its
    // `${name}` values filled in by now, so it may depend on a -D option.
    if (n >= 3 && (*out)[n - 1].newline && !(*out)[n - 2].newline && (*out)[n - 3].text == "include" &&
        !(*out)[n - 3].quoted && (n - 3 == firstOfFile || (*out)[n - 4].newline)) {
      // Copies, because the resize destroys the originals before they are used.
      const Token at = (*out)[n - 3];
      const std::string path = (*out)[n - 2].text;
      const Token end = (*out)[n - 1];
      out->resize(n - 3);
      if (!TokeniseFile(ctx, at, path, depth, out, error)) return false;
      // The included text ends with a line end token of its own, so `out` now ends in two. The
      // look-back needs a non-newline second from the end, so the same tail cannot match again on
      // the next turn of the loop.
      out->push_back(end);
    }
  }
  // Closes a last line that has no line end, so statements can rely on one being there. The loop
  // is over by now, so an include on that last line needs its own check here.
  out->push_back(Token{"", false, true, line, column(i), file});
  const size_t n = out->size();
  if (n >= 3 && !(*out)[n - 2].newline && (*out)[n - 3].text == "include" && !(*out)[n - 3].quoted &&
      (n - 3 == firstOfFile || (*out)[n - 4].newline)) {
    const Token at = (*out)[n - 3];
    const std::string path = (*out)[n - 2].text;
    out->resize(n - 3);
    if (!TokeniseFile(ctx, at, path, depth, out, error)) return false;
    out->push_back(Token{"", false, true, line, 1, file});
  }
  return true;
}

}  // namespace

// Puts generated recipe text into the token list at the reading position, so Run reads it as
// ordinary statements. It is entered as a file of its own, named by the place that asked for it
// plus `label`, with the asking file's directory, so paths in it start from the same place. If the
// text cannot be tokenised, nothing is inserted.
void recipe::RecipeReader::Expand(const std::string& label, const std::string& text) {
  if (!ok_) return;
  const Token& at = t_[Position()];
  ctx_->files.push_back(WhereAt(Position()) + label);
  ctx_->directories.push_back(ctx_->directories[static_cast<size_t>(at.file)]);
  // The leading line end closes the statement that asked for the expansion; without it, Run would
  // see the first generated word as a leftover on that statement's line.
  std::vector<Token> tokens{Token{"", false, true, at.line, at.column, at.file}};
  std::string error;
  if (!Tokenise(*ctx_, text, static_cast<int>(ctx_->files.size() - 1), kMaxIncludeDepth, &tokens, &error)) {
    ok_ = false;
    error_ = error;
    return;
  }
  // The insertion can move the whole list, so a reference to a token taken before Expand must not
  // be used after it.
  t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(pos_), tokens.begin(), tokens.end());
}

namespace {

// Holds the state of one build. The statement methods report errors through Fail and return early;
// the loops test `ok_`, so the first failure unwinds the parse.
class Parser : public RecipeReader {
 public:
  Parser(std::vector<Token> tokens, Context* ctx) : RecipeReader(std::move(tokens), ctx) {}

  // Chunks are gathered in `body` first and wrapped last, because a `root` statement may stand
  // anywhere in the recipe and still sets the id and size of the outer chunk. `out` is left alone
  // on failure.
  bool Run(std::vector<uint8_t>* out, std::string* error) {
    ChunkWriter body;
    uint16_t rootId = 0x0001;
    std::optional<uint32_t> rootSize;
    while (ok_ && pos_ < t_.size()) {
      if (t_[pos_].newline) {
        ++pos_;
        continue;
      }
      // Where this statement's output and tokens begin; the object table needs both once the
      // statement has been read.
      const size_t before = body.Size(), statement = pos_;
      std::string word = Next().text;
      if (word == "texture" || word == "image") Picture(body, word == "texture" ? 0x3010 : 0x3040);
      else if (word == "material") Material(body);
      else if (word == "font") Font(body);
      else if (word == "sprite") Sprite(body);
      else if (word == "picture") LoosePictureStatement();
      else if (word == "chunk") Chunk(body);
      else if (word == "hex") Hex(body);
      else if (word == "trailing") {
        // A separate writer keeps these bytes out of the body, so they end up after the root chunk
        // rather than inside it. Several `trailing` statements add up in order.
        ChunkWriter after;
        Hex(after);
        std::vector<uint8_t> bytes = after.Take();
        trailing_.insert(trailing_.end(), bytes.begin(), bytes.end());
      } else if (word == "root") {
        rootId = static_cast<uint16_t>(Number("root id", 0xFFFF));
        if (Peek() == "size") {
          ++pos_;
          rootSize = static_cast<uint32_t>(Number("size", 0xFFFFFFFF));
        }
      } else if (!recipe::ReadSceneStatement(word, *this, body, objects_) &&
                 !recipe::ReadMeshStatement(word, *this, body, objects_, meshes_)) {
        // Registered words are asked for last, so a registration cannot take over a word handled
        // above, such as `material`.
        if (const recipe::StatementHandler handler = recipe::FindStatement(word))
          handler(*this, body, objects_);
        else
          Fail("unknown statement '" + word + "'");
      }
      // A statement has to use up its whole line; leftover words are errors rather than the start
      // of a new statement.
      if (ok_ && !AtLineEnd()) Fail("unexpected '" + Peek() + "'");
      // A skin rewrites an earlier mesh and so moves this statement's chunks.
      const std::ptrdiff_t moved = meshes_.TakeShift();
      if (ok_)
        objects_.Scan(body.Written(), static_cast<size_t>(static_cast<std::ptrdiff_t>(before) + moved), statement, *this);
    }
    if (ok_) objects_.Finish(*this, ctx_->options->warnings);
    if (ok_ && !body.Error().empty()) Fail(body.Error());
    // A loose picture writes no chunks, so any byte in the body means the recipe held something
    // else.
    if (ok_ && ctx_->options->picture && (pictures_ == 0 || body.Size() != 0))
      FailAt(0, "the recipe of a loose picture holds one picture statement and nothing else");
    if (!ok_) {
      *error = error_;
      return false;
    }
    std::vector<uint8_t> payload = body.Take();
    ChunkWriter file;
    file.BeginChunk(rootId, rootSize);
    file.Bytes(payload.data(), payload.size());
    file.EndChunk();
    std::vector<uint8_t> bytes = file.Take();
    bytes.insert(bytes.end(), trailing_.begin(), trailing_.end());
    *out = std::move(bytes);
    return true;
  }

 private:
  // texture|image NAME [flags N] [key COLOUR [as key|onebit]] [colours N] [palette IMAGE]
  //               [dither] SOURCE
  void Picture(ChunkWriter& w, uint16_t id) {
    std::string name = Name("name");
    uint32_t flags = 0;
    std::optional<uint32_t> key;
    bool onebit = false;
    QuantiseOptions quantise;
    // Options may come in any order. The first word that is not one ends the loop unread, and
    // Source then takes it as the pixel source.
    for (;;) {
      std::string opt = Peek();
      if (opt == "flags") {
        ++pos_;
        // This assigns, while `key ... as` ORs its bit in, so order counts: `flags 4` followed by
        // an `as key` gives 5, the reverse order gives 4.
        flags = static_cast<uint32_t>(Number("flags", 0xFFFFFFFF));
      } else if (opt == "key") {
        ++pos_;
        const uint32_t colour = static_cast<uint32_t>(Number("key", 0xFFFFFF));
        if (Accept("as")) {
          const std::string mode = Next().text;
          // `as key` leaves the pixels alone and hands the colour to the quantiser; `as onebit`
          // and a plain key instead clear the alpha of matching pixels in Source.
          if (mode == "key") quantise.keyIndex0 = colour, flags |= 1;
          else if (mode == "onebit") key = colour, onebit = true, flags |= 2;
          else return Fail("key is 'as key' (flag 1, index 0) or 'as onebit' (flag 2, one-bit alpha)");
        } else {
          key = colour;
        }
      } else if (opt == "colours") {
        ++pos_;
        quantise.colours = static_cast<size_t>(Number("colours", 256));
        if (ok_ && quantise.colours < 2) return Fail("colours are 2 to 256");
      } else if (opt == "palette") {
        ++pos_;
        const std::string other = Name("image name");
        const auto found = palettes_.find(other);
        if (ok_ && found == palettes_.end()) return Fail("no image or texture '" + other + "' before this one");
        // Points into the map, which is sound because std::map entries do not move, and because
        // the palette under this picture's own name is replaced only after Source has finished
        // with it.
        if (ok_) quantise.shared = &found->second;
      } else if (opt == "dither") {
        ++pos_;
        quantise.dither = true;
      } else break;
    }
    if (!ok_) return;
    ImageRecord image;
    if (!Source(name, flags, key, &image, quantise, onebit)) return;
    // Stored after the picture is made, so `palette` can refer only to earlier ones. A repeated
    // name replaces the palette that later pictures see.
    palettes_[name] = image.palette;
    WriteImageChunk(w, id, image);
  }

  // sprite NAME [design W H] [material NAME] SOURCE
  void Sprite(ChunkWriter& w) {
    SpriteRecord sprite;
    sprite.name = Name("sprite name");
    for (;;) {
      const std::string opt = Peek();
      if (opt == "design") {
        ++pos_;
        sprite.designWidth = static_cast<uint32_t>(Number("design width", 65535));
        sprite.designHeight = static_cast<uint32_t>(Number("design height", 65535));
      } else if (opt == "material") {
        ++pos_;
        sprite.material = Name("material name");
      } else {
        break;
      }
    }
    // Sprites use the same pixel sources but no flags, key or quantise options. Their palettes are
    // not recorded, so a later `palette` cannot name a sprite.
    if (ok_ && Source(sprite.name, 0, std::nullopt, &sprite.picture)) WriteSpriteChunk(w, sprite);
  }

  // A pixel source: solid, checker, gradient, pixels, glyphs, png or tga.
  // onebit: every alpha becomes 0 or 255 (below 128: 0).
  bool Source(const std::string& name, uint32_t flags, std::optional<uint32_t> key, ImageRecord* out,
              const QuantiseOptions& quantise = {}, bool onebit = false) {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    if (!Pixels(&width, &height, &argb)) return false;
    // The key is compared on colour alone, whatever the alpha: with key 0xFF00FF, the pixel
    // 0xFFFF00FF becomes 0x00FF00FF. This runs before the one-bit step, which then keeps those
    // pixels at alpha 0; an alpha of 127 also goes to 0, and 128 to 255.
    if (key)
      for (uint32_t& p : argb)
        if ((p & 0xFFFFFF) == *key) p = *key;  // alpha 0
    if (onebit)
      for (uint32_t& p : argb) p = (p >> 24) < 128 ? (p & 0xFFFFFF) : (p | 0xFF000000u);
    *out = Quantise(name, flags, width, height, argb, quantise);
    return true;
  }

  // The pixels of a source, bottom row first.
  bool Pixels(int* widthOut, int* heightOut, std::vector<uint32_t>* argbOut) {
    // Reads the source word and what belongs to it. The results go to the caller only at the end,
    // so a failure leaves them as they were.
    std::string source = Next().text;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    if (source == "glyphs") {
      if (!recipe::ReadGlyphPicture(*this, &width, &height, &argb)) return false;
    } else if (source == "png" || source == "tga") {
      std::string path = Name("image path"), resolved;
      if (!ok_ || !Path(path, &resolved)) return false;
      std::string err;
      // Fail returns nothing, so the comma supplies the false that this function has to return.
      if (!ReadPictureFile(resolved, &width, &height, &argb, &err)) return Fail(err), false;
    } else {
      width = static_cast<int>(Number("width", 8192));
      height = static_cast<int>(Number("height", 8192));
      if (ok_ && (width < 1 || height < 1)) return Fail("sides must be 1 to 8192"), false;
      argb.assign(static_cast<size_t>(width) * height, 0);
      if (source == "solid") {
        uint32_t c = Colour();
        std::fill(argb.begin(), argb.end(), c);
      } else if (source == "checker") {
        int cell = static_cast<int>(Number("cell", 8192));
        uint32_t a = Colour(), b = Colour();
        if (ok_ && cell < 1) return Fail("cell must be at least 1"), false;
        // Testing `ok_` here also protects the division: after a failed read the cell check above
        // is skipped and `cell` may be 0. With cell 2, x 0 and 1 share a square and 2 and 3 fall
        // in the next; the bottom left square has colour `a`.
        for (int y = 0; ok_ && y < height; ++y)
          for (int x = 0; x < width; ++x) argb[static_cast<size_t>(y) * width + x] = ((x / cell + y / cell) & 1) ? b : a;
      } else if (source == "pixels") {
        // Every pixel written out, the top row first.
        for (int y = height - 1; ok_ && y >= 0; --y)
          for (int x = 0; ok_ && x < width; ++x) argb[static_cast<size_t>(y) * width + x] = Colour();
      } else if (source == "gradient") {
        uint32_t a = Colour(), b = Colour();
        for (int y = 0; ok_ && y < height; ++y) {
          uint32_t c = 0;
          // Blends each of the four bytes, alpha included, from `a` in the bottom row to `b` in
          // the top one. From 0 to 200 over 5 rows gives 0, 50, 100, 150, 200. A single row takes
          // `a`, which avoids dividing by zero.
          for (int s = 0; s < 32; s += 8) {
            int ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
            int v = height > 1 ? ca + (cb - ca) * y / (height - 1) : ca;
            c |= static_cast<uint32_t>(v) << s;
          }
          std::fill_n(argb.begin() + static_cast<size_t>(y) * width, width, c);
        }
      } else {
        return Fail("unknown pixel source '" + source + "'"), false;
      }
    }
    if (!ok_) return false;
    *widthOut = width;
    *heightOut = height;
    *argbOut = std::move(argb);
    return true;
  }

  // picture [bits 8|32] SOURCE: the pixels of a loose .tga or .png output.
  void LoosePictureStatement() {
    LoosePicture* picture = ctx_->options->picture;
    if (!picture) return Fail("a picture makes a loose .tga or .png output of the project, not a .o3d file");
    // Counts the statements for Run as well, which refuses a loose picture build that never met
    // one.
    if (pictures_++) return Fail("one picture per loose output");
    picture->bits = 32;
    if (Accept("bits")) {
      picture->bits = static_cast<int>(Number("bits", 32));
      if (ok_ && picture->bits != 8 && picture->bits != 32) return Fail("bits are 8 or 32");
    }
    // Fills the caller's picture directly and leaves the body untouched, as Run's final check
    // requires.
    Pixels(&picture->width, &picture->height, &picture->argb);
  }

  // Reads options up to the end of the line; an option given twice keeps its last value. The chunk
  // is written only when the whole line was good.
  void Material(ChunkWriter& w) {
    MaterialRecord m;
    m.name = Name("name");
    while (ok_ && !AtLineEnd()) {
      std::string opt = Next().text;
      if (opt == "flags") m.flags = static_cast<uint32_t>(Number("flags", 0xFFFFFFFF));
      else if (opt == "colour") m.colour = static_cast<uint32_t>(Number("colour", 0xFFFFFF));
      else if (opt == "texture") m.texture = Name("texture name");
      else if (opt == "transparency") m.transparency = Float("transparency");
      else if (opt == "blend") {
        // Separate declarators are evaluated left to right, so `a` is the first word. If neither
        // factor is known, the error names the first.
        std::string a = Next().text, b = Next().text;
        auto sa = BlendFromName(a), sb = BlendFromName(b);
        if (!sa || !sb) return Fail("unknown blend factor '" + (sa ? b : a) + "'");
        m.blend = std::make_pair(*sa, *sb);
      } else return Fail("unknown material option '" + opt + "'");
    }
    if (ok_) WriteMaterialChunk(w, m);
  }

  // font NAME FACE HEIGHT bitmap|image [bytes RANGE...] [design W H] [slant S] [material NAME]
  void Font(ChunkWriter& w) {
    FontSpec spec;
    spec.name = Name("font name");
    spec.face = Name("face file");
    // `pixel FILE SX SY [gap G]`: a pixel font scaled per axis.
    std::optional<PixelFont> pixel;
    PixelScale scale;
    // The word `pixel` in place of a face file switches the grammar: a font file and its scale
    // follow instead of a line height.
    if (ok_ && spec.face == "pixel") {
      pixel.emplace();
      if (!recipe::ReadPixelFont(*this, &*pixel)) return;
      if (!recipe::ReadPixelScale(*this, &scale)) return;
    } else {
      spec.lineHeight = static_cast<int>(Number("line height", 1024));
    }
    const std::string kind = Next().text;
    if (!ok_) return;
    if (kind == "bitmap") spec.kind = FontKind::kBitmap;
    else if (kind == "image") spec.kind = FontKind::kImage;
    else return Fail("unknown font kind '" + kind + "' (bitmap or image)");
    bool ranges = false;
    while (ok_ && !AtLineEnd()) {
      const std::string opt = Next().text;
      if (opt == "bytes") {
        ranges = true;
        // Takes ranges until the line ends or another font option begins, so several may follow
        // one `bytes`.
        while (ok_ && !AtLineEnd() && !IsFontOption(Peek())) {
          const std::string range = Next().text;
          // The search starts at 1, so a leading '-' stays in the number and is refused there.
          // "0x41-0x5A" splits at 4 into 0x41 and 0x5A; "65" has no dash and serves as both ends.
          const size_t dash = range.find('-', 1);
          uint64_t first = 0, last = 0;
          if (!ParseNumber(range.substr(0, dash), 0xFF, &first) ||
              !ParseNumber(dash == std::string::npos ? range : range.substr(dash + 1), 0xFF, &last) || last < first)
            return Fail("bad byte range '" + range + "'");
          // The counter is wider than a byte, so a range ending at 0xFF still ends the loop.
          for (uint64_t b = first; b <= last; ++b) spec.cover[b] = true;
        }
      } else if (opt == "design") {
        spec.designWidth = static_cast<uint32_t>(Number("design width", 65535));
        spec.designHeight = static_cast<uint32_t>(Number("design height", 65535));
      } else if (opt == "slant") {
        spec.slant = static_cast<uint32_t>(Number("slant", 1024));
      } else if (opt == "material") {
        spec.material = Name("material name");
      } else {
        return Fail("unknown font option '" + opt + "'");
      }
    }
    // Without a `bytes` option the font covers 0x20 to 0xFF; with one, only the ranges given.
    if (!ranges)
      for (int b = 0x20; b <= 0xFF; ++b) spec.cover[static_cast<size_t>(b)] = true;
    if (!ok_) return;
    FontRecord font;
    std::string err;
    // RenderFont gets the whole spec, whereas the pixel path is passed only part of it, so the
    // design size, slant and material are copied over here.
    if (pixel) {
      if (!PixelFontRecord(*pixel, spec.name, scale, spec.kind == FontKind::kBitmap, spec.cover, &font, &err))
        return Fail(err);
      font.designWidth = spec.designWidth;
      font.designHeight = spec.designHeight;
      font.slant = spec.slant;
      font.material = spec.material;
    } else {
      if (!RenderFont(spec, &font, &err)) return Fail(err);
      if (ctx_->options->sources) ctx_->options->sources->push_back(FontDirectory() + "/" + spec.face);
    }
    // An empty string means no fault; anything else is the message, and the font is not written.
    if (const std::string fault = FontLoadFault(font); !fault.empty()) return Fail(fault);
    WriteFontChunk(w, font);
  }
  // Has to list the same words as the option loop in Font. One missing here would be read as a
  // byte range when it follows `bytes`.
  static bool IsFontOption(const std::string& word) {
    return word == "bytes" || word == "design" || word == "slant" || word == "material";
  }
  // Base 0 lets strtoull take decimal, 0x hex and octal with a leading 0, so "010" is 8. A leading
  // sign is refused first, because strtoull would accept "-1" and wrap it to a huge value. The
  // whole text has to be used up.
  static bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    *out = std::strtoull(text.c_str(), &end, 0);
    return *end == 0 && *out <= max;
  }

  // Pairs of hex digits, nothing else (no sign, blank or "0x").
  void Hex(ChunkWriter& w) {
    const Token& tok = Next();
    const std::string& s = tok.text;
    // A line end here means the operand is absent. An empty quoted string is a real operand and
    // writes no bytes.
    if (tok.newline) return Fail("missing hex bytes");
    if (s.size() % 2) return Fail("hex needs pairs of digits");
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // "0A1f" writes 0x0A and then 0x1F. The bytes go out pair by pair, so a bad pair fails after
    // earlier ones have been written; Run discards the body in that case.
    for (size_t i = 0; i < s.size(); i += 2) {
      const int hi = digit(s[i]), lo = digit(s[i + 1]);
      if (hi < 0 || lo < 0) return Fail("bad hex '" + s.substr(i, 2) + "'");
      uint8_t b = static_cast<uint8_t>(hi << 4 | lo);
      w.Bytes(&b, 1);
    }
  }

  // Writes one chunk and calls itself for nested ones. BeginChunk and EndChunk bracket the
  // contents, so the inner chunks are finished before the outer one closes.
  void Chunk(ChunkWriter& w) {
    std::string idText = Peek();
    uint16_t id;
    // The id is a schema name or a number. A word that starts with a digit is read as a number
    // even if a schema is found for it.
    if (const ChunkSchema* s = FindSchema(idText); s && !idText.empty() && !std::isdigit(idText[0])) {
      ++pos_;
      id = s->id;
    } else {
      id = static_cast<uint16_t>(Number("chunk id", 0xFFFF));
    }
    std::optional<uint32_t> size;
    if (Peek() == "size") {
      ++pos_;
      size = static_cast<uint32_t>(Number("size", 0xFFFFFFFF));
    }
    if (Next().text != "{") return Fail("expected '{'");
    // Bounds the recursion, and with it the stack a deeply nested recipe can use.
    if (depth_ >= kMaxChunkDepth) return Fail("chunks nested deeper than " + std::to_string(kMaxChunkDepth));
    ++depth_;
    w.BeginChunk(id, size);
    // Line ends between fields are skipped, so a block may span lines or put several fields on
    // one, as in `u8 1 u16 2`. Running out of tokens means the block was never closed.
    while (ok_) {
      while (pos_ < t_.size() && t_[pos_].newline) ++pos_;
      if (pos_ >= t_.size()) return Fail("missing '}'");
      std::string word = Next().text;
      if (word == "}") break;
      if (word == "chunk") {
        Chunk(w);
        continue;
      }
      auto type = FieldTypeFromName(word);
      if (!type) return Fail("unknown field type '" + word + "'");
      switch (*type) {
        case FieldType::kU8: w.U8(static_cast<uint8_t>(Number("u8", 0xFF))); break;
        case FieldType::kU16: w.U16(static_cast<uint16_t>(Number("u16", 0xFFFF))); break;
        case FieldType::kU32: w.U32(static_cast<uint32_t>(Number("u32", 0xFFFFFFFF))); break;
        case FieldType::kF32: w.F32(Float("f32")); break;
        case FieldType::kString: {
          const Token& tok = Next();
          if (tok.text.size() > 255) return Fail("string longer than 255 bytes");
          if (tok.text.find('\0') != std::string::npos) return Fail("string holds a NUL byte");
          w.String(tok.text);
          break;
        }
        case FieldType::kBytes: Hex(w); break;
      }
    }
    --depth_;
    w.EndChunk();
  }

 public:
  std::vector<uint8_t> trailing_;

 private:
  // Open `chunk` blocks around the current one. It is not wound back on failure, since the parse
  // ends there.
  int depth_ = 0;
  int pictures_ = 0;
  std::map<std::string, std::vector<uint32_t>> palettes_;  // of the images written so far
  // Fed by Scan after each good statement and closed by Finish once all of them have been read.
  recipe::ObjectTable objects_;
  recipe::MeshStore meshes_;
};

}  // namespace

// Tokenises the whole text before parsing, so an unterminated string on the last line is reported
// before any statement runs.
bool BuildRecipe(const std::string& text, const RecipeOptions& options, std::vector<uint8_t>* out,
                 std::string* error) {
  // The recipe takes index 0 in both lists, matching the file number 0 given to Tokenise below.
  // The context keeps a pointer to `options`, which must therefore stay alive until Run returns.
  Context ctx{&options, {options.name}, {options.directory}};
  std::vector<Token> tokens;
  if (!Tokenise(ctx, text, 0, 0, &tokens, error)) return false;
  Parser parser(std::move(tokens), &ctx);
  return parser.Run(out, error);
}

// For text that did not come from a file: the directory is what its paths start from, and all
// other options keep their defaults.
bool BuildRecipe(const std::string& text, const std::string& baseDirectory, std::vector<uint8_t>* out,
                 std::string* error) {
  RecipeOptions options;
  options.directory = baseDirectory;
  return BuildRecipe(text, options, out, error);
}

// Takes the options by value because it overwrites the name and directory with those of the file.
// The `sources` list is reached through a pointer, so the caller still sees what was added, even
// when the build fails later.
bool BuildRecipeFile(const std::string& path, RecipeOptions options, std::vector<uint8_t>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the recipe";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  options.name = path;
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // A bare name such as "a.txt" has an empty parent path, so the current directory is used
  // instead.
  options.directory = parent.empty() ? "." : parent;
  if (options.sources) options.sources->push_back(path);
  return BuildRecipe(text, options, out, error);
}

}  // namespace o3d
