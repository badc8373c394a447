/*
 * Turns the bytes of an .o3d file into text, either an indented listing with offsets or a recipe
 * in which bytes that do not decode as fields are kept as hex. The entry points at the end read
 * the root's six-byte header and hand what follows to a Walker. Its Children steps over sibling
 * chunks, and its Chunk decodes one by its schema and calls Children again for nested ones. The
 * walk appends to out as it goes and remembers the first malformed header in fault, which is what
 * the structure check returns.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_io.h"
#include "o3d_writer.h"
#include "recipe.h"

namespace o3d {
namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    // Only the quote and the backslash are escaped. Line breaks pass through unchanged, which is
    // why Field keeps strings holding them out of recipes.
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

std::string IdText(uint16_t id) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%04X", id);
  return b;
}

std::string FloatText(float v) {
  char b[32];
  // Nine significant digits are enough to bring any finite 32-bit float back exactly.
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// One decoded field; false when the rest of the payload does not hold it.
bool Field(core::ByteReader& r, size_t end, FieldType type, std::string* text, bool recipe) {
  // Each size test comes before its read or rewinds after it, so on false the reader still stands
  // at the field's first byte and Chunk can write the rest as hex from there.
  size_t left = end - r.offset();
  char b[64];
  switch (type) {
    case FieldType::kU8:
      if (left < 1) return false;
      std::snprintf(b, sizeof b, "%u", r.U8());
      break;
    case FieldType::kU16:
      if (left < 2) return false;
      std::snprintf(b, sizeof b, "%u", r.U16());
      break;
    case FieldType::kU32:
      if (left < 4) return false;
      std::snprintf(b, sizeof b, "%" PRIu32, r.U32());
      break;
    case FieldType::kF32: {
      if (left < 4) return false;
      size_t at = r.offset();
      float v = r.F32();
      // Exact in text when it prints back to the same bits; else the bits.
      float back = std::strtof(FloatText(v).c_str(), nullptr);
      // Infinities and NaNs take this branch. The bits are compared rather than the values, so
      // that -0 and 0 count as different.
      if (!std::isfinite(v) || std::memcmp(&back, &v, 4) != 0) {
        if (!recipe) {
          *text = "f32 bits " + Hex(r.data() + at, 4);
          return true;
        }
        r.Seek(at);
        return false;
      }
      *text = FloatText(v);
      return true;
    }
    case FieldType::kString: {
      if (left < 1) return false;
      size_t at = r.offset();
      size_t n = r.U8();
      // left still counts the length byte: with 5 bytes left, a length of 4 fits and a length of 5
      // does not.
      if (n > left - 1) {
        r.Seek(at);
        return false;
      }
      std::string s(reinterpret_cast<const char*>(r.current()), n);
      if (recipe && s.find_first_of("\r\n") != std::string::npos) {
        r.Seek(at);  // not expressible as a recipe string: the bytes go as hex
        return false;
      }
      r.Skip(n);
      *text = Quote(s);
      return true;
    }
    case FieldType::kBytes: {
      std::span<const uint8_t> v = r.View(left);
      if (recipe) *text = Quote(Hex(v.data(), v.size()));
      else *text = std::to_string(v.size()) + " bytes " + Hex(v.data(), v.size() < 16 ? v.size() : 16) +
                   (v.size() > 16 ? "..." : "");
      return true;
    }
  }
  *text = b;
  return true;
}

// Holds the file by reference, so the vector must outlive the walk. The entry points fill the
// members by position, so adding or moving one changes what those initialisers mean.
struct Walker {
  const std::vector<uint8_t>& file;
  bool recipe;
  std::string out;
  std::string fault;
  int base_depth = 0;  // the depth of the root's children

  void Indent(int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

  // Walks the chunks in [pos, end); malformed headers end the walk with raw bytes.
  void Children(size_t pos, size_t end, int depth) {
    // The walk recurses once per level: a file nested deeper than the bound is refused.
    if (pos < end && depth - base_depth + 1 > kMaxChunkDepth) {
      Bad(pos, end, depth, "chunks nested deeper than " + std::to_string(kMaxChunkDepth));
      return;
    }
    // Only a size from 6 to end - pos gets past the checks, so pos grows on each turn and never
    // passes end. Siblings of 10 and 20 bytes starting at offset 6 are found at 6 and 16, and the
    // walk stops at 36.
    while (pos < end) {
      core::ByteReader r(file.data(), end);
      r.Seek(pos);
      if (end - pos < 6) {
        Bad(pos, end, depth, "header cut short");
        return;
      }
      uint16_t id = r.U16();
      uint32_t size = r.U32();
      if (size < 6 || size > end - pos) {
        Bad(pos, end, depth,
            size < 6 ? "size " + std::to_string(size) + " below 6"
                     : "size " + std::to_string(size) + " runs past its parent (ends at " + std::to_string(end) + ")",
            id);
        return;
      }
      Chunk(pos, id, size, depth);
      pos += size;
    }
  }

  // Keeps only the first fault, though each call adds its own line to out. With an id of -1 the
  // message names just the offset. In a recipe the bytes up to end go out as hex, so none are
  // lost.
  void Bad(size_t pos, size_t end, int depth, const std::string& why, int id = -1) {
    if (fault.empty())
      fault = (id >= 0 ? "chunk " + IdText(static_cast<uint16_t>(id)) + " at offset " : "at offset ") +
              std::to_string(pos) + ": " + why;
    Indent(depth);
    if (recipe) out += "hex " + Quote(Hex(file.data() + pos, end - pos)) + "\n";
    else out += "@" + std::to_string(pos) + " malformed: " + why + "; " + std::to_string(end - pos) + " raw bytes\n";
  }

  // Relies on the size check in Children: a size below 6 would make size - 6 wrap around further
  // down.
  void Chunk(size_t start, uint16_t id, uint32_t size, int depth) {
    const size_t end = start + size;
    const ChunkSchema* schema = FindSchema(id);
    core::ByteReader r(file.data(), end);
    r.Seek(start + 6);
    std::vector<std::string> fields;
    // Stays true only when a schema exists and all its fields decode. Otherwise the place where
    // sub-chunks would begin is unknown, so the rest of the payload is written as hex instead of
    // being walked.
    bool complete = schema != nullptr;
    if (schema) {
      for (const FieldSpec& f : schema->fields) {
        std::string text;
        if (!Field(r, end, f.type, &text, recipe)) {
          complete = false;
          break;
        }
        fields.push_back(recipe ? std::string(FieldTypeName(f.type)) + " " + text : std::string(f.name) + " " + text);
      }
    }
    Indent(depth);
    if (recipe) {
      out += "chunk " + IdText(id) + " {\n";
    } else {
      out += "@" + std::to_string(start) + " " + IdText(id) + " " + (schema ? schema->name : "unknown") + " size " +
             std::to_string(size);
      for (const std::string& f : fields) out += " " + f;
      out += "\n";
    }
    if (recipe)
      for (const std::string& f : fields) {
        Indent(depth + 1);
        out += f + "\n";
      }
    size_t pos = r.offset();
    // 256 entries of three 32-bit numbers take 3072 bytes, so the chunk needs a size of at least
    // 3078. The reader goes back to the start of the payload, whatever the schema decoded, and pos
    // then moves past the table so that only the bytes after it are dumped as hex.
    if (!recipe && id == 0x3061 && size - 6 >= 256 * 12) {
      // The glyph table: one line per character.
      r.Seek(start + 6);
      for (int c = 0; c < 256; ++c) {
        const uint32_t x = r.U32(), y = r.U32(), width = r.U32();
        Indent(depth + 1);
        char line[96];
        std::snprintf(line, sizeof line, "glyph %3d x %" PRIu32 " y %" PRIu32 " width %" PRIu32 "\n", c, x, y, width);
        out += line;
      }
      pos = r.offset();
    }
    if (complete && !schema->subChunks.empty()) {
      Children(pos, end, depth + 1);
    } else if (pos < end) {
      Indent(depth + 1);
      if (recipe) out += "hex " + Quote(Hex(file.data() + pos, end - pos)) + "\n";
      else out += "hex " + Hex(file.data() + pos, end - pos < 32 ? end - pos : 32) + (end - pos > 32 ? "...\n" : "\n");
    }
    if (recipe) {
      Indent(depth);
      out += "}\n";
    }
  }
};

}  // namespace

std::string DumpTree(const std::vector<uint8_t>& file) {
  Walker w{file, false, {}, {}, 1};
  if (file.size() < 6) return "file too short for a chunk header\n";
  core::ByteReader r(file.data(), file.size());
  uint16_t id = r.U16();
  uint32_t size = r.U32();
  w.out = "@0 " + IdText(id) + " root size " + std::to_string(size) + "\n";
  // A root that claims more than the file holds is still walked up to the end of the file, and the
  // overrun is reported last.
  size_t end = size <= file.size() ? size : file.size();
  if (size < 6) return w.out + "root size below 6\n";
  w.Children(6, end, 1);
  if (size > file.size()) w.out += "root runs past the end of the file (" + std::to_string(file.size()) + " bytes)\n";
  return w.out;
}

std::string DumpRecipe(const std::vector<uint8_t>& file) {
  Walker w{file, true, {}, {}, 0};
  if (file.size() < 6) return "trailing " + Quote(Hex(file.data(), file.size())) + "\n";
  core::ByteReader r(file.data(), file.size());
  uint16_t id = r.U16();
  uint32_t size = r.U32();
  // A 100-byte file with a root size of 80 is walked to 80 and leaves 20 trailing bytes. With a
  // root size of 120 it is walked to 100, and the head line records size 120 so that the recipe
  // keeps the declared value.
  size_t end = (size >= 6 && size <= file.size()) ? size : file.size();
  w.Children(6, end, 0);
  std::string head = "root " + IdText(id);
  if (size != end) head += " size " + std::to_string(size);
  std::string text = "# Written by o3dtool dump --recipe\n" + head + "\n" + w.out;
  if (end < file.size()) text += "trailing " + Hex(file.data() + end, file.size() - end) + "\n";
  return text;
}

// An empty result means that no fault was found. Bytes after the root's end are not counted as
// one.
std::string ValidateStructure(const std::vector<uint8_t>& file) {
  if (file.size() < 6) return "at offset 0: file shorter than a chunk header";
  core::ByteReader r(file.data(), file.size());
  uint16_t id = r.U16();
  uint32_t size = r.U32();
  if (size < 6) return "root chunk " + IdText(id) + " at offset 0: size " + std::to_string(size) + " below 6";
  if (size > file.size())
    return "root chunk " + IdText(id) + " at offset 0: size " + std::to_string(size) + " runs past the end of the file (" +
           std::to_string(file.size()) + " bytes)";
  Walker w{file, false, {}, {}, 1};
  w.Children(6, size, 1);
  return w.fault;
}

}  // namespace o3d
