/*
 * Keeps a table of the named objects a recipe has written, learned by reading the finished chunks
 * back from the body rather than from the statements that made them. Scan adds the chunks from a
 * given offset on and refuses two objects of one section with the same uid. Find and Refer look
 * names up in what has been scanned so far, so a chunk must be scanned before later statements can
 * use it. Refer also notes each name it misses, and Finish, which belongs after the last Scan,
 * turns those into an error if the object came later or a warning if it never came.
 */
#include "recipe_objects.h"

#include "core/byte_io.h"
#include "opal3d/names.h"

namespace o3d::recipe {
namespace {

// The ids that map to kAnimation share one section, so a texture flip and a skeletal clip cannot
// have the same name. Ids without a section are passed over by Scan.
std::optional<Section> SectionOf(uint16_t id) {
  switch (id) {
    case 0x3000: return Section::kGeometry;
    case 0x3010: return Section::kTexture;
    case 0x3020: return Section::kMaterial;
    case 0x3040: return Section::kImage;
    case 0x3041: return Section::kSprite;
    case 0x3060: return Section::kFont;
    case 0x4120: return Section::kSkeleton;
    case 0x4100: return Section::kDrawList;
    case 0x4140: return Section::kNodeTree;
    case 0x4006: case 0x4007: case 0x4008: case 0x400A: case 0x4020: case 0x4030: case 0x4040: case 0x4200:
      return Section::kAnimation;
    default: return std::nullopt;
  }
}

// One length byte, then that many characters with no terminator: 3, 'b', 'o', 'x' gives "box".
std::string ReadString(core::ByteReader& r) {
  const uint8_t n = r.U8();
  std::string s(n, '\0');
  r.Bytes(s.data(), n);
  return s;
}

// Walks the sub-chunks of a payload: fn(id, reader over its payload).
template <typename Fn>
void SubChunks(core::ByteReader& r, Fn fn) {
  while (r.ok() && r.remaining() >= 6) {
    const uint16_t id = r.U16();
    const uint32_t size = r.U32();
    // The size counts the 6-byte header, so a size of 10 leaves 4 bytes of payload. The test for
    // less than 6 comes first because the unsigned subtraction would wrap.
    if (size < 6 || size - 6 > r.remaining()) return;
    // A reader of its own lets fn read as little of the payload as it likes; the walk still goes
    // on at the next sub-chunk.
    core::ByteReader sub(r.current(), size - 6);
    fn(id, sub);
    r.Skip(size - 6);
  }
}

// What later statements check, read from the chunk's own fields.
void Describe(uint16_t id, core::ByteReader& r, RecipeObject* o) {
  switch (id) {
    case 0x3000: {
      o->vertices = r.U16();
      r.U16();
      o->texCoords = r.U16();
      SubChunks(r, [&](uint16_t sub, core::ByteReader&) {
        if (sub == 0x300E) o->colours = o->vertices;
      });
      break;
    }
    case 0x4006: case 0x4008:
      ReadString(r);
      o->frames = r.U16();
      break;
    case 0x4007:
      o->frames = r.U16();
      break;
    case 0x400A:
      ReadString(r);
      r.U16();
      o->frames = r.U16();
      break;
    case 0x4020:
      ReadString(r);
      o->frames = r.U16();
      break;
    case 0x4030: case 0x4040:
      ReadString(r);
      r.U32();
      r.U32();
      // These chunks keep their frame count in a sub-chunk; without one the count stays 0.
      o->frames = 0;
      SubChunks(r, [&](uint16_t sub, core::ByteReader& s) {
        if (sub == (id == 0x4030 ? 0x4031 : 0x4041)) o->frames = s.U32();
      });
      break;
    case 0x4200:
      r.U32();
      ReadString(r);
      r.U32();
      o->frames = r.U32();
      break;
    case 0x4120:
      r.U16();
      ReadString(r);
      SubChunks(r, [&](uint16_t sub, core::ByteReader& s) {
        if (sub == 0x4121) o->nodes.push_back(ReadString(s));
        // The loop also ends with the sub-chunk's bytes, however large a count it claims.
        if (sub == 0x4123)
          for (uint32_t n = s.U32(); n > 0 && s.ok() && s.remaining() >= 4; --n) o->remap.push_back(s.U32());
      });
      break;
    case 0x4140: {
      const uint16_t n = r.U16();
      for (uint16_t i = 0; i < n && r.ok() && r.remaining() >= 6; ++i) {
        r.Skip(6);
        o->nodes.push_back(ReadString(r));
        ReadString(r);
        r.Skip(4 + 6 + 12);
      }
      break;
    }
    default: break;
  }
  // A payload that ended early leaves the frame count unknown rather than wrong.
  if (!r.ok()) o->frames.reset();
}

}  // namespace

const char* SectionName(Section section) {
  switch (section) {
    case Section::kGeometry: return "geometry";
    case Section::kTexture: return "texture";
    case Section::kMaterial: return "material";
    case Section::kImage: return "image";
    case Section::kSprite: return "sprite";
    case Section::kFont: return "font";
    case Section::kSkeleton: return "skeleton";
    case Section::kAnimation: return "animation";
    case Section::kDrawList: return "draw list";
    case Section::kNodeTree: return "node tree";
  }
  return "?";
}

void ObjectTable::Scan(const std::vector<uint8_t>& body, size_t from, size_t token, RecipeReader& reader) {
  if (from > body.size()) return;
  core::ByteReader r(body.data() + from, body.size() - from);
  while (r.remaining() >= 6) {
    const uint16_t id = r.U16();
    const uint32_t size = r.U32();
    if (size < 6 || size - 6 > r.remaining()) return;  // a chunk written with a size of its own
    core::ByteReader payload(r.current(), size - 6);
    // Skipped before the checks below, so that each `continue` already stands at the next chunk.
    r.Skip(size - 6);
    const std::optional<Section> section = SectionOf(id);
    if (!section) continue;
    RecipeObject o;
    o.section = *section;
    o.token = token;
    o.name = ReadString(payload);
    if (!payload.ok()) continue;
    o.uid = opal3d::NameHash(o.name.c_str());
    Describe(id, payload, &o);
    for (const RecipeObject& other : objects_) {
      // Uids are compared, not names, because two different names can hash to the same value.
      if (other.section == o.section && other.uid == o.uid) {
        const std::string what = other.name == o.name ? "'" + o.name + "' is defined twice"
                                                       : "'" + o.name + "' has the uid of '" + other.name + "'";
        const std::string first = reader.WhereAt(other.token);
        reader.FailAt(token, std::string(SectionName(o.section)) + " " + what + " (first at " +
                                 first.substr(0, first.size() - 2) + ")");
        return;
      }
    }
    objects_.push_back(std::move(o));
  }
}

const RecipeObject* ObjectTable::Refer(Section section, const std::string& name, size_t token) {
  for (const RecipeObject& o : objects_)
    if (o.section == section && o.name == name) return &o;
  misses_.push_back(Miss{section, name, token});
  return nullptr;
}

// The lookup of Refer without noting a miss, for callers that report a missing object themselves,
// as the animation statement does for its target.
const RecipeObject* ObjectTable::Find(Section section, const std::string& name) const {
  for (const RecipeObject& o : objects_)
    if (o.section == section && o.name == name) return &o;
  return nullptr;
}

// Updates the counts kept from an earlier scan, for a chunk whose contents have changed since.
void ObjectTable::Resize(Section section, const std::string& name, uint32_t vertices, uint32_t colours) {
  for (RecipeObject& o : objects_)
    if (o.section == section && o.name == name) {
      o.vertices = vertices;
      o.colours = colours;
    }
}

void ObjectTable::Finish(RecipeReader& r, std::vector<std::string>* warnings) const {
  for (const Miss& m : misses_) {
    for (const RecipeObject& o : objects_) {
      if (o.section == m.section && o.name == m.name) {
        // The text of WhereAt ends in ': ', ready for a message; those two characters are cut to
        // fit it inside the brackets.
        const std::string later = r.WhereAt(o.token);
        r.FailAt(m.token, std::string(SectionName(m.section)) + " '" + m.name + "' is defined after its use (at " +
                              later.substr(0, later.size() - 2) + ")");
        return;
      }
    }
    if (warnings)
      warnings->push_back(r.WhereAt(m.token) + "warning: " + SectionName(m.section) + " '" + m.name +
                          "' is not in this file; the engine finds it only if another file of the section holds it");
  }
}

}  // namespace o3d::recipe
