/*
 * Turns OBJ text into mesh data, line by line. Each line is split into words and dispatched on its
 * first word: positions and normals collect in the reader, texture coordinates go straight into
 * the mesh, and a face line looks up what has been read so far and creates mesh vertices as it
 * needs them. The current material and group carry over until another statement changes them. The
 * first error sets a flag that ends the pass, and its message is what the caller gets.
 */
#include "obj_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace o3d {

namespace {

struct Word {
  std::string_view text;
  int column = 0;
};

class ObjReader {
 public:
  ObjReader(std::string_view text, const ObjOptions& options, MeshBuilder* mesh, std::vector<std::string>* notes)
      : text_(text), options_(options), mesh_(mesh), notes_(notes) {}

  bool Run(std::string* error) {
    material_ = options_.material.empty() ? 0 : mesh_->Intern(options_.material);
    // Room for what the file holds, so the arrays grow once.
    size_t faces = 0, lines = 0;
    // The count only sizes the reserves, so it may be off: a five-corner line counts once yet adds
    // three faces, and the vectors can still grow.
    for (size_t at = 0; at < text_.size(); ++lines) {
      if (text_.compare(at, 2, "f ") == 0) ++faces;
      const size_t end = text_.find('\n', at);
      at = end == std::string_view::npos ? text_.size() : end + 1;
    }
    mesh_->faces.reserve(mesh_->faces.size() + faces);
    positions_.reserve(lines - faces);
    mesh_->vertices.reserve(mesh_->vertices.size() + (lines - faces));
    // OBJ indices count this file's own vt, while the mesh may already hold others: with 10 there
    // before, the file's vt 4 is mesh uv 13.
    uvBase_ = mesh_->uv.size();
    size_t at = 0;
    while (at < text_.size() && ok_) {
      size_t end = text_.find('\n', at);
      if (end == std::string_view::npos) end = text_.size();
      ++line_;
      Line(text_.substr(at, end - at));
      at = end + 1;
    }
    // What earlier lines added to the mesh stays there when a later line fails.
    if (!ok_) *error = error_;
    return ok_;
  }

 private:
  // Keeps the first error and ignores later ones. The false result lets a check report and return
  // in one statement.
  bool Fail(int column, const std::string& message) {
    if (ok_) {
      ok_ = false;
      error_ = options_.name + ":" + std::to_string(line_) + ":" + std::to_string(column) + ": " + message;
    }
    return false;
  }

  // Splits a line into words (blanks and tabs; '#' ends it).
  size_t Split(std::string_view line) {
    // Words are views into the text and the vector is reused from line to line, so entries at
    // count_ and beyond are leftovers of longer lines.
    count_ = 0;
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '#') break;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
      if (count_ == words_.size()) words_.emplace_back();
      words_[count_++] = Word{line.substr(i, j - i), static_cast<int>(i) + 1};
      i = j;
    }
    return count_;
  }

  bool Number(const Word& w, float* out) {
    const char* first = w.text.data();
    const char* last = first + w.text.size();
    // from_chars takes no leading plus sign, but it does accept inf and nan, hence the finite
    // check below. The end test refuses trailing characters, as in 1.5x.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, *out);
    if (ec != std::errc() || end != last || !std::isfinite(*out))
      return Fail(w.column, "bad number '" + std::string(w.text) + "'");
    return true;
  }

  void Line(std::string_view line) {
    if (Split(line) == 0) return;
    const std::string_view key = words_[0].text;
    if (key == "v") Vertex();
    else if (key == "vt") TexCoord();
    else if (key == "vn") Normal();
    else if (key == "f") Face();
    else if (key == "usemtl") {
      const std::string name = Rest(words_[0]);
      // Rest still returns a word when there are too many, so the flag decides whether the name is
      // used.
      if (ok_) material_ = mesh_->Intern(name);
    } else if (key == "g" || key == "o")
      group_ = count_ > 1 ? mesh_->Intern(std::string(words_[1].text)) : 0;
    else if (key == "s" || key == "mtllib") {
      if (notes_)
        notes_->push_back(options_.name + ":" + std::to_string(line_) + ":1: '" + std::string(key) + "' ignored");
    } else {
      Fail(words_[0].column, "unsupported OBJ statement '" + std::string(key) + "'");
    }
  }

  std::string Rest(const Word& key) {
    if (count_ < 2) {
      Fail(key.column, "missing name after '" + std::string(key.text) + "'");
      return {};
    }
    if (count_ > 2) Fail(words_[2].column, "a name is one word");
    return std::string(words_[1].text);
  }

  // Counts the words after the keyword. With too few, the column is just past the last word: 'vt
  // 0.5' gives 4 + 3 = 7. With too many, it is that of the first surplus word.
  bool Arguments(size_t min, size_t max) {
    if (count_ - 1 < min || count_ - 1 > max) {
      const int column = count_ - 1 < min ? static_cast<int>(words_[count_ - 1].column + words_[count_ - 1].text.size())
                                          : words_[max + 1].column;
      return Fail(column, "'" + std::string(words_[0].text) + "' takes " + std::to_string(min) +
                              (min == max ? "" : " to " + std::to_string(max)) + " numbers");
    }
    return true;
  }

  void Vertex() {
    // Six numbers mean a coloured vertex and are tested first, as the check further down admits
    // three or four. There a fourth is counted but not parsed.
    if (count_ - 1 == 6) {
      float v[6];
      for (int k = 0; k < 6; ++k)
        if (!Number(words_[k + 1], &v[k])) return;
      uint32_t colour = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        // Clamps to 0..1, then packs red, green and blue from bit 16 down: 1 0.5 0 becomes 255,
        // 128, 0, so the word is 0xFFFF8000.
        const float c = std::fmin(std::fmax(v[3 + k], 0.0f), 1.0f);
        colour |= static_cast<uint32_t>(std::lround(c * 255.0f)) << (16 - 8 * k);
      }
      positions_.push_back({{v[0], v[1], options_.mirrorZ ? -v[2] : v[2]}, colour, true});
      return;
    }
    if (!Arguments(3, 4)) return;
    float v[3];
    for (int k = 0; k < 3; ++k)
      if (!Number(words_[k + 1], &v[k])) return;
    positions_.push_back({{v[0], v[1], options_.mirrorZ ? -v[2] : v[2]}, 0, false});
  }

  void TexCoord() {
    if (!Arguments(2, 3)) return;
    float u, v;
    if (Number(words_[1], &u) && Number(words_[2], &v)) mesh_->uv.push_back({u, v});
  }

  void Normal() {
    if (!Arguments(3, 3)) return;
    std::array<float, 3> n;
    for (int k = 0; k < 3; ++k)
      if (!Number(words_[k + 1], &n[k])) return;
    if (options_.mirrorZ) n[2] = -n[2];
    normals_.push_back(n);
  }

  // An OBJ index (1-based, or negative from the end) into `count` items read so far.
  bool Index(std::string_view text, int column, size_t count, const char* what, size_t* out) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      return Fail(column, std::string("bad ") + what + " index '" + std::string(text) + "'");
    // With 5 items read, 5 and -1 both give i = 4, while 6 and -6 give 5 and -1 and are refused.
    const int64_t n = static_cast<int64_t>(count);
    const int64_t i = v > 0 ? v - 1 : n + v;
    if (v == 0 || i < 0 || i >= n)
      return Fail(column, std::string(what) + " index " + std::to_string(v) + " out of range (" + std::to_string(count) +
                              " read)");
    *out = static_cast<size_t>(i);
    return true;
  }

  void Face() {
    if (count_ - 1 < 3) {
      Fail(words_[0].column, "a face needs 3 or more corners, not " + std::to_string(count_ - 1));
      return;
    }
    corners_.clear();
    for (size_t k = 1; k < count_; ++k) {
      const Word& w = words_[k];
      const size_t s1 = w.text.find('/');
      const size_t s2 = s1 == std::string_view::npos ? s1 : w.text.find('/', s1 + 1);
      size_t position = 0, uv = 0, normal = 0;
      if (!Index(w.text.substr(0, s1), w.column, positions_.size(), "position", &position)) return;
      MeshCorner corner;
      if (s1 != std::string_view::npos) {
        // For 3/4/5 the slashes are at 1 and 3, so this takes one character. In 3//5 it is empty
        // and the corner keeps its default uv.
        const std::string_view t = w.text.substr(s1 + 1, s2 == std::string_view::npos ? s2 : s2 - s1 - 1);
        if (!t.empty()) {
          if (!Index(t, w.column, mesh_->uv.size() - uvBase_, "uv", &uv)) return;
          corner.uv = static_cast<uint32_t>(uvBase_ + uv);
        }
      }
      bool hasNormal = false;
      if (s2 != std::string_view::npos) {
        if (!Index(w.text.substr(s2 + 1), w.column, normals_.size(), "normal", &normal)) return;
        hasNormal = true;
      }
      // One vertex per (position, normal) pair.
      const uint64_t key = (static_cast<uint64_t>(position) << 32) | (hasNormal ? normal + 1 : 0);
      // The key holds the position in its high half and the normal plus one in its low half, which
      // leaves zero to mean no normal: position 2 with normal 0 gives 0x200000001, without one
      // 0x200000000.
      const auto found = vertexOf_.find(key);
      if (found != vertexOf_.end()) {
        corner.vertex = found->second;
      } else {
        MeshVertex v;
        v.position = positions_[position].xyz;
        if (positions_[position].hasColour) v.colour = positions_[position].colour;
        if (hasNormal) v.normal = normals_[normal];
        corner.vertex = static_cast<uint32_t>(mesh_->vertices.size());
        vertexOf_.emplace(key, corner.vertex);
        mesh_->vertices.push_back(v);
      }
      corners_.push_back(corner);
    }
    // Negating z turns a face inside out; reversing its corners restores the side it faces.
    if (options_.mirrorZ) std::reverse(corners_.begin(), corners_.end());
    if (corners_.size() == 3) return mesh_->AddFace({corners_[0], corners_[1], corners_[2]}, material_, group_);
    if (corners_.size() == 4)
      return mesh_->AddFace({corners_[0], corners_[1], corners_[2], corners_[3]}, material_, group_);
    // Five corners give (0,1,2), (0,2,3) and (0,3,4). The reversal came first, so with mirrorZ
    // corner 0 is the last one on the line.
    for (size_t k = 1; k + 1 < corners_.size(); ++k)
      mesh_->AddFace({corners_[0], corners_[k], corners_[k + 1]}, material_, group_);
  }

  struct Position {
    std::array<float, 3> xyz;
    uint32_t colour;
    bool hasColour;
  };

  std::string_view text_;
  const ObjOptions& options_;
  MeshBuilder* mesh_;
  std::vector<std::string>* notes_;
  std::vector<Word> words_;
  size_t count_ = 0;
  std::vector<Position> positions_;
  std::vector<std::array<float, 3>> normals_;
  std::unordered_map<uint64_t, uint32_t> vertexOf_;
  std::vector<MeshCorner> corners_;
  uint32_t material_ = 0, group_ = 0;
  size_t uvBase_ = 0;
  int line_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace

bool ImportObj(std::string_view text, const ObjOptions& options, MeshBuilder* mesh, std::vector<std::string>* notes,
               std::string* error) {
  // A fresh reader per call keeps line numbers, indices and the vertex lookup to one file, so new
  // faces do not reuse vertices the mesh already had.
  ObjReader reader(text, options, mesh, notes);
  return reader.Run(error);
}

}  // namespace o3d
