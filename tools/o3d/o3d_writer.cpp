/*
 * Turns in-memory records of meshes, skeletons, animations, images, fonts and materials into
 * nested binary chunks, and reduces ARGB pictures to palettes. ChunkWriter holds the output buffer
 * and a stack of open chunks: each record writer begins a chunk, writes its fields, nests child
 * chunks and ends it, and the size is filled in at the end. Record writers that return bool check
 * the whole record before their first BeginChunk, so a refusal leaves the output untouched, while
 * faults inside ChunkWriter are kept in its error text. Quantise builds the ImageRecord that
 * WriteImageChunk stores. The schema table describes the same layouts as data for lookup by id or
 * name.
 */
#include "o3d_writer.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <string>

#include "opal3d/names.h"

namespace o3d {

namespace {
using F = FieldType;
}

// Each row gives a chunk's id, its name, its fields in file order and the ids of the chunks nested
// in it. A kBytes field is the last of its row, because the table gives it no length: it takes the
// rest of the payload. The Write functions below do not consult the table, so a change of layout
// has to be made in both places.
const std::vector<ChunkSchema>& Schema() {
  static const std::vector<ChunkSchema> schema = {
      {0x0001, "root", {}, {}},
      {0x3010,
       "texture",
       {{"name", F::kString}, {"flags", F::kU32}, {"width", F::kU16}, {"height", F::kU16}, {"palette_bits", F::kU16}},
       {0x3011, 0x3012, 0x3013}},
      {0x3040,
       "image",
       {{"name", F::kString}, {"flags", F::kU32}, {"width", F::kU16}, {"height", F::kU16}, {"palette_bits", F::kU16}},
       {0x3011, 0x3012, 0x3013}},
      {0x3011, "palette", {{"rgb", F::kBytes}}, {}},
      {0x3012, "pixels", {{"indices", F::kBytes}}, {}},
      {0x3013, "alpha", {{"alpha", F::kBytes}}, {}},
      {0x3020, "material", {{"name", F::kString}, {"flags", F::kU32}}, {0x3021, 0x3022, 0x3023, 0x3024}},
      {0x3021, "colour", {{"red", F::kU8}, {"green", F::kU8}, {"blue", F::kU8}}, {}},
      {0x3022, "texture_name", {{"name", F::kString}}, {}},
      {0x3023, "transparency", {{"percent", F::kF32}}, {}},
      {0x3024, "blend", {{"source", F::kU32}, {"dest", F::kU32}}, {}},
      {0x3000,
       "geometry",
       {{"name", F::kString}, {"vertices", F::kU16}, {"polygons", F::kU16}, {"texcoords", F::kU16}},
       {0x3001, 0x3005, 0x3006, 0x3007, 0x3008, 0x300D, 0x300E, 0x2008, 0x2009}},
      {0x3001, "positions", {{"xyz", F::kBytes}}, {}},
      {0x3005, "polygons", {{"records", F::kBytes}}, {}},
      {0x3006, "texcoords", {{"uv", F::kBytes}}, {}},
      {0x3007, "normals", {{"xyz", F::kBytes}}, {}},
      {0x3008, "geometry_material", {{"name", F::kString}, {"count", F::kU16}, {"polygons", F::kBytes}}, {}},
      {0x300D, "colour_palette", {{"count", F::kU16}, {"argb", F::kBytes}}, {}},
      {0x300E, "vertex_colours", {{"indices", F::kBytes}}, {}},
      {0x2008,
       "bounding_box",
       {{"min_x", F::kF32},
        {"min_y", F::kF32},
        {"min_z", F::kF32},
        {"max_x", F::kF32},
        {"max_y", F::kF32},
        {"max_z", F::kF32}},
       {}},
      {0x4120,
       "skeleton",
       {{"name", F::kString}, {"joints", F::kU16}, {"geometry", F::kString}},
       {0x4121, 0x4123, 0x4124}},
      {0x4121,
       "joint",
       {{"name", F::kString}, {"flags", F::kU32}, {"draw_first", F::kU16}, {"draw_second", F::kU16}},
       {0x4125, 0x4126}},
      {0x4125,
       "rest_pose",
       {{"angle_x", F::kU16},
        {"angle_y", F::kU16},
        {"angle_z", F::kU16},
        {"x", F::kF32},
        {"y", F::kF32},
        {"z", F::kF32}},
       {}},
      {0x4126, "joint_value", {{"parent", F::kU32}}, {}},
      {0x4123, "remap", {{"count", F::kU32}, {"nodes", F::kBytes}}, {}},
      {0x4124, "skin_records", {{"count", F::kU32}, {"records", F::kBytes}}, {}},
      {0x3041,
       "sprite",
       {{"name", F::kString}, {"design_width", F::kU32}, {"design_height", F::kU32}, {"material", F::kString}},
       {0x3010}},
      {0x3060,
       "font",
       {{"name", F::kString},
        {"line_height", F::kU32},
        {"design_width", F::kU32},
        {"design_height", F::kU32},
        {"slant", F::kU32},
        {"material", F::kString}},
       {0x3010, 0x3061}},
      {0x3061, "glyphs", {{"records", F::kBytes}}, {}},
      {0x4200,
       "animation",
       {{"name", F::kString},
        {"reserved", F::kU32},
        {"target", F::kString},
        {"target_kind", F::kU32},
        {"frames", F::kU32}},
       {0x4201}},
      {0x4201, "channel_group", {{"channels", F::kU32}, {"group", F::kU32}}, {0x4202}},
      {0x4202,
       "channel",
       {{"name", F::kString}, {"reserved", F::kU32}, {"joint", F::kU32}},
       {0x4203, 0x4212, 0x4213, 0x4215, 0x4218, 0x4225, 0x4226}},
      {0x4203, "key_frames", {{"count", F::kU32}, {"frames", F::kBytes}}, {}},
      {0x4212, "vector_keys", {{"count", F::kU32}, {"xyz", F::kBytes}}, {}},
      {0x4213, "component_keys", {{"count", F::kU32}, {"component", F::kU32}, {"values", F::kBytes}}, {}},
      {0x4215, "packed_keys", {{"count", F::kU32}, {"values", F::kBytes}}, {}},
      {0x4218, "short_vector_keys", {{"count", F::kU32}, {"xyz", F::kBytes}}, {}},
      {0x4225, "constant_short", {{"x", F::kU16}, {"y", F::kU16}, {"z", F::kU16}}, {}},
      {0x4226, "constant_float", {{"x", F::kF32}, {"y", F::kF32}, {"z", F::kF32}}, {}},
      {0x4100, "draw_list", {{"name", F::kString}, {"entries", F::kU16}}, {0x4101, 0x2000}},
      {0x4101, "draw_list_entry", {{"name", F::kString}, {"geometry", F::kString}, {"flags", F::kU32}}, {}},
      {0x2000, "matrix", {{"m", F::kBytes}}, {}},
      {0x4140, "node_tree", {{"name", F::kString}, {"nodes", F::kU16}}, {0x4141}},
      {0x4141,
       "tree_node",
       {{"name", F::kString},
        {"geometry", F::kString},
        {"flags", F::kU32},
        {"angle_x", F::kU16},
        {"angle_y", F::kU16},
        {"angle_z", F::kU16},
        {"x", F::kF32},
        {"y", F::kF32},
        {"z", F::kF32}},
       {}},
      {0x4006, "texture_flip", {{"name", F::kString}, {"material", F::kString}, {"textures", F::kU16}, {"names", F::kBytes}}, {}},
      {0x4008, "texture_flip_2", {{"name", F::kString}, {"material", F::kString}, {"textures", F::kU16}, {"names", F::kBytes}}, {}},
      {0x400A,
       "vertex_animation",
       {{"name", F::kString}, {"geometry", F::kString}, {"vertices", F::kU16}, {"frames", F::kU16}},
       {0x400B, 0x400C}},
      {0x400B, "vertex_bounds", {{"x", F::kF32}, {"y", F::kF32}, {"z", F::kF32}, {"radius", F::kF32}}, {}},
      {0x400C, "vertex_frames", {{"xyz", F::kBytes}}, {}},
      {0x4040,
       "colour_animation",
       {{"name", F::kString}, {"geometry", F::kString}, {"reserved", F::kU32}, {"first", F::kU32}},
       {0x4041}},
      {0x4041, "colour_frames", {{"frames", F::kU32}, {"per_frame", F::kU32}, {"argb", F::kBytes}}, {}},
      {0x4030,
       "texcoord_animation",
       {{"name", F::kString}, {"geometry", F::kString}, {"reserved", F::kU32}, {"first", F::kU32}},
       {0x4031}},
      {0x4031, "texcoord_frames", {{"frames", F::kU32}, {"per_frame", F::kU32}, {"uv", F::kBytes}}, {}},
      {0x4020,
       "visibility_animation",
       {{"name", F::kString}, {"container", F::kString}, {"frames", F::kU16}, {"entries", F::kU16}},
       {0x4021}},
      {0x4021, "visibility_tracks", {{"words", F::kBytes}}, {}},
      {0x4007, "animation_group", {{"name", F::kString}, {"frames", F::kU16}, {"members", F::kU16}, {"list", F::kBytes}}, {}},
      {0x2009, "bounding_sphere", {{"x", F::kF32}, {"y", F::kF32}, {"z", F::kF32}, {"radius", F::kF32}}, {}},
  };
  // The table is a function static, built on the first call and kept until the program ends, so
  // pointers that FindSchema returns into it stay valid.
  return schema;
}

// A linear scan that returns the first row with this id, or null for an id the table does not
// list.
const ChunkSchema* FindSchema(uint16_t id) {
  for (const ChunkSchema& s : Schema())
    if (s.id == id) return &s;
  return nullptr;
}

// Matches the row's name exactly, including case; null when no row has it.
const ChunkSchema* FindSchema(std::string_view name) {
  for (const ChunkSchema& s : Schema())
    if (name == s.name) return &s;
  return nullptr;
}

// Gives the spelling that FieldTypeFromName reads back. Raw bytes are called "hex", not "bytes".
const char* FieldTypeName(FieldType type) {
  switch (type) {
    case F::kU8: return "u8";
    case F::kU16: return "u16";
    case F::kU32: return "u32";
    case F::kF32: return "f32";
    case F::kString: return "string";
    case F::kBytes: return "hex";
  }
  // Reached only by a value outside the enumerators. No type is spelled "?", so it does not read
  // back as one.
  return "?";
}

// Compares against FieldTypeName's own output instead of a second list, so the two directions
// cannot disagree. A new field type must be added to this loop as well as to the switch above.
std::optional<FieldType> FieldTypeFromName(std::string_view name) {
  for (FieldType t : {F::kU8, F::kU16, F::kU32, F::kF32, F::kString, F::kBytes})
    if (name == FieldTypeName(t)) return t;
  return std::nullopt;
}

// ---- ChunkWriter ----

void ChunkWriter::BeginChunk(uint16_t id, std::optional<uint32_t> sizeOverride) {
  // The start offset is remembered before the header is written, so that EndChunk can both measure
  // the chunk and find its size field. Chunks nest as a stack: the last one begun is the first one
  // ended.
  open_.push_back(Open{out_.size(), sizeOverride.has_value()});
  out_.U16(id);
  // The header is six bytes, a u16 id and a u32 size. Without an override the size is a zero
  // placeholder until EndChunk; an override is written as given and is never replaced.
  out_.U32(sizeOverride.value_or(0));
}

void ChunkWriter::EndChunk() {
  // An unmatched call is recorded as an error and changes nothing in the output.
  if (open_.empty()) {
    error_ = "EndChunk without an open chunk";
    return;
  }
  Open o = open_.back();
  open_.pop_back();
  // The size counts the header and everything nested inside. A joint_value chunk with its single
  // u32 gets 6 + 4 = 10, and a chunk without a payload gets 6.
  size_t size = out_.size() - o.start;
  // The size field is 32 bits wide. A larger chunk is recorded as an error and its size field is
  // left as BeginChunk wrote it.
  if (size > UINT32_MAX) {
    error_ = "chunk larger than 4 GiB";
    return;
  }
  // The size field starts two bytes in, after the u16 id.
  if (!o.overridden) out_.PatchU32(o.start + 2, static_cast<uint32_t>(size));
}

// A string is one length byte followed by its characters, without a terminator, so 255 bytes is
// the most it can hold. A longer one records an error and is cut to 255, which keeps the length
// byte in step with the bytes that follow.
void ChunkWriter::String(std::string_view text) {
  if (text.size() > 255) {
    error_ = "string longer than 255 bytes: " + std::string(text.substr(0, 32));
    text = text.substr(0, 255);
  }
  out_.U8(static_cast<uint8_t>(text.size()));
  out_.Bytes(text.data(), text.size());
}

// Replaces `length` bytes at `at` with `bytes`, which may be longer or shorter. It works on raw
// bytes: size fields already written around the range are not recomputed.
bool ChunkWriter::Splice(size_t at, size_t length, const std::vector<uint8_t>& bytes) {
  // An open chunk's stored start offset would no longer match after bytes move, so all chunks must
  // be closed. Testing `at` first keeps the subtraction from wrapping below zero, and comparing
  // `length` with the remainder avoids an overflow in at + length.
  if (!open_.empty() || at > out_.size() || length > out_.size() - at) return false;
  // The buffer is taken out, edited as a plain vector and copied into a fresh writer, so a splice
  // costs time in proportion to the whole output.
  std::vector<uint8_t> all = out_.Take();
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + length));
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  out_ = core::ByteWriter();
  out_.Bytes(all.data(), all.size());
  return true;
}

std::vector<uint8_t> ChunkWriter::Take() {
  // An earlier error is kept, since it is likelier to be the cause than the open chunk it may have
  // led to. The bytes are returned either way, so the caller has to look at the error as well.
  if (!open_.empty() && error_.empty()) error_ = "unclosed chunk";
  return out_.Take();
}

// ---- records ----

void WriteGeometryChunk(ChunkWriter& w, const MeshRecord& mesh) {
  // Nothing is checked here and the counts are narrowed to u16. FinishMesh produces records that
  // fit, as it refuses more than 65535 vertices, polygons or texture coordinates.
  w.BeginChunk(0x3000);
  w.String(mesh.name);
  w.U16(static_cast<uint16_t>(mesh.positions.size()));
  w.U16(static_cast<uint16_t>(mesh.polygons.size()));
  w.U16(static_cast<uint16_t>(mesh.uv.size()));
  // Writes one chunk of consecutive floats from any list of fixed-size rows. No count is stored in
  // the chunk: the head's counts or the chunk size give the number of rows.
  auto floats = [&](uint16_t id, const auto& rows) {
    w.BeginChunk(id);
    for (const auto& row : rows)
      for (float f : row) w.F32(f);
    w.EndChunk();
  };
  floats(0x3001, mesh.positions);
  w.BeginChunk(0x3005);
  // Records vary in length: a corner count, then a position index and a uv index for each corner.
  // A triangle takes 2 + 3 * 4 = 14 bytes and a quad 18, so a reader has to walk them in order.
  for (const MeshPolygon& p : mesh.polygons) {
    w.U16(static_cast<uint16_t>(p.corners.size()));
    for (const auto& [position, uv] : p.corners) {
      w.U16(position);
      w.U16(uv);
    }
  }
  w.EndChunk();
  if (!mesh.uv.empty()) floats(0x3006, mesh.uv);
  if (!mesh.normals.empty()) floats(0x3007, mesh.normals);
  // One chunk for each material, listing the indices of the polygons drawn with it. The indices
  // refer to the order in which the 0x3005 chunk was written.
  for (const MeshMaterialList& m : mesh.materials) {
    w.BeginChunk(0x3008);
    w.String(m.material);
    w.U16(static_cast<uint16_t>(m.polygons.size()));
    for (uint16_t p : m.polygons) w.U16(p);
    w.EndChunk();
  }
  if (!mesh.palette.empty()) {
    w.BeginChunk(0x300D);
    w.U16(static_cast<uint16_t>(mesh.palette.size()));
    for (uint32_t c : mesh.palette) w.U32(c);
    w.EndChunk();
  }
  if (!mesh.colourIndices.empty()) {
    w.BeginChunk(0x300E);
    for (uint16_t c : mesh.colourIndices) w.U16(c);
    w.EndChunk();
  }
  // A box or sphere is wrapped as a list of one row so that the same helper can write it.
  if (mesh.box) floats(0x2008, std::array<std::array<float, 6>, 1>{*mesh.box});
  if (mesh.sphere) floats(0x2009, std::array<std::array<float, 4>, 1>{*mesh.sphere});
  w.EndChunk();
}

// Checks parents, remap entries and the joint count before writing, so false means that nothing
// was added to the output.
bool WriteSkeletonChunk(ChunkWriter& w, const SkeletonRecord& s, std::string* error) {
  for (size_t i = 0; i < s.joints.size(); ++i) {
    const uint32_t parent = s.joints[i].parent.value_or(0);
    // Joint 0 may have no parent or name 0; any other joint must name a lower index, so a single
    // pass in file order meets every parent before its children. Joint 3 may name 0, 1 or 2. A
    // missing parent counts as 0 in this test.
    if (i == 0 ? parent != 0 : parent >= i) {
      *error = "joint " + std::to_string(i) + " of " + s.name + ": the parent must come before it";
      return false;
    }
  }
  for (uint32_t r : s.remap) {
    if (r >= s.joints.size()) {
      *error = "remap entry " + std::to_string(r) + " of " + s.name + " is not a joint";
      return false;
    }
  }
  if (s.joints.size() > 0x7FFF) {
    *error = "more than 32767 joints in " + s.name;
    return false;
  }
  w.BeginChunk(0x4120);
  w.String(s.name);
  w.U16(static_cast<uint16_t>(s.joints.size()));
  w.String(s.geometry);
  for (const JointRecord& j : s.joints) {
    w.BeginChunk(0x4121);
    w.String(j.name);
    w.U32(j.flags);
    w.U16(static_cast<uint16_t>(j.drawFirst));
    w.U16(static_cast<uint16_t>(j.drawSecond));
    // The rest pose is one chunk of three angles and a position, and the angles decide whether it
    // exists: a position without angles is not written.
    if (j.restAngles) {
      w.BeginChunk(0x4125);
      for (uint16_t a : *j.restAngles) w.U16(a);
      for (float p : j.restPosition) w.F32(p);
      w.EndChunk();
    }
    // Presence is kept apart from the value: an explicit parent of 0 is written, a missing one
    // leaves the chunk out.
    if (j.parent) {
      w.BeginChunk(0x4126);
      w.U32(*j.parent);
      w.EndChunk();
    }
    w.EndChunk();
  }
  if (!s.remap.empty()) {
    w.BeginChunk(0x4123);
    w.U32(static_cast<uint32_t>(s.remap.size()));
    for (uint32_t r : s.remap) w.U32(r);
    w.EndChunk();
  }
  if (!s.records.empty()) {
    w.BeginChunk(0x4124);
    w.U32(static_cast<uint32_t>(s.records.size()));
    for (const auto& r : s.records) w.Bytes(r.data(), r.size());
    w.EndChunk();
  }
  w.EndChunk();
  return true;
}

// Packs three 16-bit angles into one word by dropping low bits: x keeps its top 11 bits at bits 0
// to 10, y its top 11 at bits 11 to 21, z its top 10 at bits 22 to 31. With all three at 0x8000
// the parts are 0x400, 0x200000 and 0x80000000, together 0x80200400. Differences below 32 in x or
// y, or below 64 in z, can be lost.
uint32_t PackAngles(uint16_t x, uint16_t y, uint16_t z) {
  return uint32_t{x} >> 5 | (uint32_t{y} >> 5) << 11 | (uint32_t{z} >> 6) << 22;
}

namespace {

// Returns the reason a channel cannot be written, or an empty string when it can. WriteChannel
// relies on this having passed: it indexes the vectors of a constant channel without a test of its
// own.
std::string CheckChannel(const ChannelRecord& c) {
  size_t values = 0;
  switch (c.kind) {
    case ChannelKind::kVector: values = c.vectors.size(); break;
    case ChannelKind::kComponent: values = c.shorts.size(); break;
    case ChannelKind::kPacked: values = c.packed.size(); break;
    // Three shorts make one key, so 6 shorts match 2 key frames. A count that is no multiple of
    // three becomes SIZE_MAX, which cannot equal the number of keys and so fails the comparison
    // below.
    case ChannelKind::kShortVector: values = c.shorts.size() % 3 ? SIZE_MAX : c.shorts.size() / 3; break;
    case ChannelKind::kConstantShort:
      // Constant channels return here, before the key tests, because they have no key frames to
      // match.
      return c.shorts.size() == 3 ? "" : "a constant channel takes three values";
    case ChannelKind::kConstantFloat:
      return c.vectors.size() == 1 ? "" : "a constant channel takes one vector";
  }
  if (c.frames.empty()) return "a keyed channel needs keys";
  if (values != c.frames.size()) return "values do not match the keys";
  // Equal neighbours are refused as well as falling ones, so no frame has two keys: 0, 5, 9 passes
  // and 0, 5, 5 does not. The test for 0xFFFF covers the first key too, which has no predecessor
  // to compare with.
  for (size_t i = 0; i < c.frames.size(); ++i)
    if (c.frames[i] == 0xFFFF || (i > 0 && c.frames[i] <= c.frames[i - 1]))
      return "key frames must rise strictly and stay below 65535";
  if (c.kind == ChannelKind::kComponent && c.component > 2) return "component index above 2";
  return "";
}

// Writes a channel that CheckChannel has accepted: its head, the key frames for the keyed kinds,
// then one value chunk whose id depends on the kind.
void WriteChannel(ChunkWriter& w, const ChannelRecord& c) {
  w.BeginChunk(0x4202);
  w.String(c.name);
  w.U32(0);
  w.U32(c.joint);
  const bool keyed = c.kind != ChannelKind::kConstantShort && c.kind != ChannelKind::kConstantFloat;
  // Key frames go into their own chunk ahead of the values. Both chunks carry the count, which
  // CheckChannel has made equal.
  if (keyed) {
    w.BeginChunk(0x4203);
    w.U32(static_cast<uint32_t>(c.frames.size()));
    for (uint16_t f : c.frames) w.U16(f);
    w.EndChunk();
  }
  // Each case begins its value chunk and leaves it open; the two EndChunk calls after the switch
  // close that chunk and then the channel. A new case must also begin exactly one chunk.
  switch (c.kind) {
    case ChannelKind::kVector:
      w.BeginChunk(0x4212);
      w.U32(static_cast<uint32_t>(c.vectors.size()));
      for (const auto& v : c.vectors)
        for (float f : v) w.F32(f);
      break;
    case ChannelKind::kComponent:
      w.BeginChunk(0x4213);
      w.U32(static_cast<uint32_t>(c.shorts.size()));
      w.U32(c.component);
      for (uint16_t v : c.shorts) w.U16(v);
      break;
    case ChannelKind::kPacked:
      w.BeginChunk(0x4215);
      w.U32(static_cast<uint32_t>(c.packed.size()));
      for (uint32_t v : c.packed) w.U32(v);
      break;
    case ChannelKind::kShortVector:
      w.BeginChunk(0x4218);
      // The count is in vectors, not in shorts: 6 shorts are written with a count of 2.
      w.U32(static_cast<uint32_t>(c.shorts.size() / 3));
      for (uint16_t v : c.shorts) w.U16(v);
      break;
    case ChannelKind::kConstantShort:
      w.BeginChunk(0x4225);
      for (uint16_t v : c.shorts) w.U16(v);
      break;
    case ChannelKind::kConstantFloat:
      w.BeginChunk(0x4226);
      for (float f : c.vectors[0]) w.F32(f);
      break;
  }
  w.EndChunk();
  w.EndChunk();
}

}  // namespace

// Writes rotations and positions as separate channel groups. Each channel of both lists is checked
// first, so a bad position channel is found before any rotation is written.
bool WriteAnimationChunk(ChunkWriter& w, const AnimationRecord& a, std::string* error) {
  if (a.targetKind > 2) {
    *error = "animation " + a.name + ": target kind " + std::to_string(a.targetKind) + " is not 0, 1 or 2";
    return false;
  }
  for (const auto* list : {&a.rotations, &a.positions}) {
    for (const ChannelRecord& c : *list) {
      const std::string fault = CheckChannel(c);
      if (!fault.empty()) {
        *error = "animation " + a.name + ", channel " + c.name + ": " + fault;
        return false;
      }
    }
  }
  w.BeginChunk(0x4200);
  w.String(a.name);
  w.U32(0);
  w.String(a.target);
  w.U32(a.targetKind);
  w.U32(a.frameCount);
  const std::vector<ChannelRecord>* groups[2] = {&a.rotations, &a.positions};
  for (uint32_t g = 0; g < 2; ++g) {
    // An empty group is left out, but the other keeps its number: an animation with positions
    // alone has one group, numbered 1.
    if (groups[g]->empty()) continue;
    w.BeginChunk(0x4201);
    w.U32(static_cast<uint32_t>(groups[g]->size()));
    w.U32(g);
    for (const ChannelRecord& c : *groups[g]) WriteChannel(w, c);
    w.EndChunk();
  }
  w.EndChunk();
  return true;
}

bool WriteDrawListChunk(ChunkWriter& w, const DrawListRecord& list, std::string* error) {
  if (list.entries.size() > 0x7FFF) {
    *error = "more than 32767 entries in " + list.name;
    return false;
  }
  // Each entry but the last must have a matrix. Writing the bound as i + 1 < size keeps an empty
  // list from wrapping below zero; with three entries, the first two are tested.
  for (size_t i = 0; i + 1 < list.entries.size(); ++i) {
    if (!list.entries[i].matrix) {
      *error = "entry " + list.entries[i].name + " of " + list.name + " needs a matrix: another entry follows";
      return false;
    }
  }
  w.BeginChunk(0x4100);
  w.String(list.name);
  w.U16(static_cast<uint16_t>(list.entries.size()));
  for (const DrawListEntryRecord& e : list.entries) {
    w.BeginChunk(0x4101);
    w.String(e.name);
    w.String(e.geometry);
    w.U32(e.flags);
    w.EndChunk();
    // The entry's chunk is already closed, so the matrix is its sibling in the draw list, tied to
    // the entry only by following it directly.
    if (e.matrix) {
      w.BeginChunk(0x2000);
      for (float f : *e.matrix) w.F32(f);
      w.EndChunk();
    }
  }
  w.EndChunk();
  return true;
}

// Nodes are written flat, in the order of the record, with no parent index or nesting. Their count
// is limited to 32767.
bool WriteNodeTreeChunk(ChunkWriter& w, const NodeTreeRecord& tree, std::string* error) {
  if (tree.nodes.size() > 0x7FFF) {
    *error = "more than 32767 nodes in " + tree.name;
    return false;
  }
  w.BeginChunk(0x4140);
  w.String(tree.name);
  w.U16(static_cast<uint16_t>(tree.nodes.size()));
  for (const TreeNodeRecord& n : tree.nodes) {
    w.BeginChunk(0x4141);
    w.String(n.name);
    w.String(n.geometry);
    w.U32(n.flags);
    for (uint16_t a : n.angles) w.U16(a);
    for (float p : n.position) w.F32(p);
    w.EndChunk();
  }
  w.EndChunk();
  return true;
}

// The record supplies the chunk id, because 0x4006 and 0x4008 have the same fields. The texture
// names follow the count as length-prefixed strings, one after another.
void WriteTextureFlipChunk(ChunkWriter& w, const TextureFlipRecord& flip) {
  w.BeginChunk(flip.id);
  w.String(flip.name);
  w.String(flip.material);
  w.U16(static_cast<uint16_t>(flip.textures.size()));
  for (const std::string& t : flip.textures) w.String(t);
  w.EndChunk();
}

// Frames are stored without separators, so each must hold exactly `vertices` positions. At 12
// bytes a position, frame 2 of a 10-vertex animation starts 240 bytes into the frame data.
bool WriteVertexAnimationChunk(ChunkWriter& w, const VertexAnimationRecord& a, std::string* error) {
  if (a.vertices > 0x7FFF || a.frames.size() > 0x7FFF) {
    *error = "vertex animation " + a.name + ": over 32767 vertices or frames";
    return false;
  }
  for (const auto& frame : a.frames) {
    if (frame.size() != a.vertices) {
      *error = "vertex animation " + a.name + ": a frame does not hold " + std::to_string(a.vertices) + " positions";
      return false;
    }
  }
  w.BeginChunk(0x400A);
  w.String(a.name);
  w.String(a.geometry);
  w.U16(a.vertices);
  w.U16(static_cast<uint16_t>(a.frames.size()));
  if (a.bounds) {
    w.BeginChunk(0x400B);
    for (float f : *a.bounds) w.F32(f);
    w.EndChunk();
  }
  // This chunk has no counts of its own; the vertex and frame counts in the head are needed to
  // divide it up.
  w.BeginChunk(0x400C);
  for (const auto& frame : a.frames)
    for (const auto& p : frame)
      for (float f : p) w.F32(f);
  w.EndChunk();
  w.EndChunk();
  return true;
}

namespace {

// Colour and texture coordinate frames share one per-frame count in the file, so each frame is
// compared with the first. With no frames the loop body never runs and frames[0] is not touched.
template <typename Frames>
bool SameCounts(const Frames& frames, const std::string& name, std::string* error) {
  for (const auto& f : frames) {
    if (f.size() != frames[0].size()) {
      *error = "animation " + name + ": every frame needs as many values";
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteColourAnimationChunk(ChunkWriter& w, const ColourAnimationRecord& a, std::string* error) {
  // `first` is 1 for the first colour, so 0 names none. The texture coordinate writer below has no
  // such test and writes its `first` as it stands.
  if (a.first == 0) {
    *error = "colour animation " + a.name + ": colours are counted from 1";
    return false;
  }
  if (!SameCounts(a.frames, a.name, error)) return false;
  w.BeginChunk(0x4040);
  w.String(a.name);
  w.String(a.geometry);
  w.U32(0);
  w.U32(a.first);
  w.BeginChunk(0x4041);
  w.U32(static_cast<uint32_t>(a.frames.size()));
  // The guard keeps an animation without frames from reading frames[0]; it is written with both
  // counts 0.
  w.U32(a.frames.empty() ? 0 : static_cast<uint32_t>(a.frames[0].size()));
  for (const auto& f : a.frames)
    for (uint32_t c : f) w.U32(c);
  w.EndChunk();
  w.EndChunk();
  return true;
}

// Same shape as the colour animation, with two floats for each value. The per-frame count is in
// coordinate pairs, not in floats.
bool WriteTexCoordAnimationChunk(ChunkWriter& w, const TexCoordAnimationRecord& a, std::string* error) {
  if (!SameCounts(a.frames, a.name, error)) return false;
  w.BeginChunk(0x4030);
  w.String(a.name);
  w.String(a.geometry);
  w.U32(0);
  w.U32(a.first);
  w.BeginChunk(0x4031);
  w.U32(static_cast<uint32_t>(a.frames.size()));
  w.U32(a.frames.empty() ? 0 : static_cast<uint32_t>(a.frames[0].size()));
  for (const auto& f : a.frames)
    for (const auto& uv : f) {
      w.F32(uv[0]);
      w.F32(uv[1]);
    }
  w.EndChunk();
  w.EndChunk();
  return true;
}

// Stores one bit per frame for each node. The words are gathered in memory first, so a frame out
// of range is refused before any chunk begins.
bool WriteVisibilityAnimationChunk(ChunkWriter& w, const VisibilityAnimationRecord& a, std::string* error) {
  // Rounds up to whole 32-bit words: 32 frames take one word, 33 take two, none takes none.
  const size_t trackWords = (size_t{a.frameCount} + 31) / 32;
  // The head: (node uid, offset of its track in words); the tracks follow in order.
  std::vector<uint32_t> words;
  const size_t n = a.tracks.size();
  for (size_t i = 0; i < n; ++i) {
    // The file identifies a node by the hash of its name; the name itself is not stored.
    words.push_back(opal3d::NameHash(a.tracks[i].node.c_str()));
    // Offsets count words from the start of the payload, and the head takes two words per track.
    // With 2 tracks of 40 frames a track is 2 words long, so the offsets are 4 and 6.
    words.push_back(static_cast<uint32_t>(n * 2 + i * trackWords));
  }
  for (const VisibilityTrackRecord& t : a.tracks) {
    std::vector<uint32_t> track(trackWords, 0);
    for (uint16_t f : t.visibleFrames) {
      if (f >= a.frameCount) {
        *error = "visibility animation " + a.name + ": frame " + std::to_string(f) + " is past its frames";
        return false;
      }
      // The lowest bit of a word is its earliest frame: frame 37 sets bit 5 of word 1. The order
      // of the frames and repeats among them make no difference.
      track[f / 32] |= 1u << (f % 32);
    }
    words.insert(words.end(), track.begin(), track.end());
  }
  w.BeginChunk(0x4020);
  w.String(a.name);
  w.String(a.container);
  w.U16(a.frameCount);
  w.U16(static_cast<uint16_t>(a.tracks.size()));
  w.BeginChunk(0x4021);
  for (uint32_t word : words) w.U32(word);
  w.EndChunk();
  w.EndChunk();
  return true;
}

// Members are written inline after their count, not as child chunks. Each starts with a string and
// so varies in length, which means a reader has to walk the list.
void WriteAnimationGroupChunk(ChunkWriter& w, const AnimationGroupRecord& g) {
  w.BeginChunk(0x4007);
  w.String(g.name);
  w.U16(g.frameCount);
  w.U16(static_cast<uint16_t>(g.members.size()));
  for (const GroupMemberRecord& m : g.members) {
    w.String(m.animation);
    w.U16(static_cast<uint16_t>(m.loop));
    w.U16(static_cast<uint16_t>(m.speedShift));
  }
  w.EndChunk();
}

// The caller picks the id because textures (0x3010) and images (0x3040) have the same layout. The
// pixels chunk is written in any case, the palette and alpha chunks only when they hold data.
void WriteImageChunk(ChunkWriter& w, uint16_t id, const ImageRecord& image) {
  w.BeginChunk(id);
  w.String(image.name);
  w.U32(image.flags);
  w.U16(image.width);
  w.U16(image.height);
  w.U16(image.paletteBits);
  if (!image.palette.empty()) {
    w.BeginChunk(0x3011);
    // Up to 8 bits, the palette is written at the full size its bit count implies: 10 colours at 4
    // bits become 16 entries, the last 6 black. Above 8 bits, just the entries present are
    // written.
    size_t entries = image.paletteBits <= 8 ? (size_t{1} << image.paletteBits) : image.palette.size();
    for (size_t i = 0; i < entries; ++i) {
      uint32_t c = i < image.palette.size() ? image.palette[i] : 0;
      // An entry is three bytes, red first; the top byte of the stored colour is dropped.
      w.U8(static_cast<uint8_t>(c >> 16));
      w.U8(static_cast<uint8_t>(c >> 8));
      w.U8(static_cast<uint8_t>(c));
    }
    w.EndChunk();
  }
  w.BeginChunk(0x3012);
  w.Bytes(image.pixels.data(), image.pixels.size());
  w.EndChunk();
  if (!image.alpha.empty()) {
    w.BeginChunk(0x3013);
    w.Bytes(image.alpha.data(), image.alpha.size());
    w.EndChunk();
  }
  w.EndChunk();
}

void WriteSpriteChunk(ChunkWriter& w, const SpriteRecord& sprite) {
  w.BeginChunk(0x3041);
  w.String(sprite.name);
  w.U32(sprite.designWidth);
  w.U32(sprite.designHeight);
  w.String(sprite.material);
  // The picture is a complete texture chunk with its own name and head, nested in the sprite.
  WriteImageChunk(w, 0x3010, sprite.picture);
  w.EndChunk();
}

void WriteFontChunk(ChunkWriter& w, const FontRecord& font) {
  w.BeginChunk(0x3060);
  w.String(font.name);
  w.U32(font.lineHeight);
  w.U32(font.designWidth);
  w.U32(font.designHeight);
  w.U32(font.slant);
  w.String(font.material);
  WriteImageChunk(w, 0x3010, font.picture);
  w.BeginChunk(0x3061);
  // No character code is written: a glyph's place in the table is its byte. At 12 bytes a record,
  // byte 65 is found at offset 780.
  for (const GlyphRecord& g : font.glyphs) {
    w.U32(g.x);
    w.U32(g.y);
    w.U32(g.width);
  }
  w.EndChunk();
  w.EndChunk();
}

// Each optional property is a child chunk that is left out when unset, so a reader can tell a
// missing property from one set to zero.
void WriteMaterialChunk(ChunkWriter& w, const MaterialRecord& m) {
  w.BeginChunk(0x3020);
  w.String(m.name);
  w.U32(m.flags);
  if (m.colour) {
    w.BeginChunk(0x3021);
    w.U8(static_cast<uint8_t>(*m.colour >> 16));
    w.U8(static_cast<uint8_t>(*m.colour >> 8));
    w.U8(static_cast<uint8_t>(*m.colour));
    w.EndChunk();
  }
  if (m.texture) {
    w.BeginChunk(0x3022);
    w.String(*m.texture);
    w.EndChunk();
  }
  if (m.transparency) {
    w.BeginChunk(0x3023);
    w.F32(*m.transparency);
    w.EndChunk();
  }
  if (m.blend) {
    // Files count the factors from 1.
    w.BeginChunk(0x3024);
    // In memory the factors count from 0, so a factor of 6 is written as 7.
    w.U32(m.blend->first + 1);
    w.U32(m.blend->second + 1);
    w.EndChunk();
  }
  w.EndChunk();
}

// ---- quantiser ----

namespace {

// One distinct colour and the number of pixels that have it, which is its weight in the median and
// the mean.
struct Colour {
  uint32_t rgb;
  uint32_t count;
};

// Channel 0 is red, 1 green and 2 blue, each 0 to 255. The result is signed so that differences
// can go below zero.
int Channel(uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

// Median cut over distinct colours: split the box with the widest channel range
// (lowest box first on ties, channel red, green, blue on ties) at the pixel median.
std::vector<uint32_t> MedianCut(std::vector<Colour> colours, size_t target) {
  // A box is a half-open range of indices into `colours`. Boxes stay contiguous and in order, so
  // sorting inside one does not disturb the others.
  std::vector<std::pair<size_t, size_t>> boxes = {{0, colours.size()}};
  auto range = [&](const std::pair<size_t, size_t>& b, int c) {
    int lo = 255, hi = 0;
    for (size_t i = b.first; i < b.second; ++i) {
      lo = std::min(lo, Channel(colours[i].rgb, c));
      hi = std::max(hi, Channel(colours[i].rgb, c));
    }
    return hi - lo;
  };
  while (boxes.size() < target) {
    int best = -1, bestChannel = 0, bestRange = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].second - boxes[b].first < 2) continue;
      for (int c = 0; c < 3; ++c) {
        int r = range(boxes[b], c);
        // The strict comparison gives ties to the earlier box and channel, as described above.
        if (r > bestRange) best = static_cast<int>(b), bestChannel = c, bestRange = r;
      }
    }
    // No box holds two different colours any more, so the palette ends up shorter than asked for.
    if (best < 0) break;
    auto [first, last] = boxes[best];
    // Ties in the chosen channel fall back to the whole colour. The colours are distinct, so the
    // order is total and the split does not depend on how the sort treats equals.
    std::sort(colours.begin() + first, colours.begin() + last, [&](const Colour& a, const Colour& b) {
      int ca = Channel(a.rgb, bestChannel), cb = Channel(b.rgb, bestChannel);
      return ca != cb ? ca < cb : a.rgb < b.rgb;
    });
    uint64_t total = 0;
    for (size_t i = first; i < last; ++i) total += colours[i].count;
    uint64_t half = 0;
    size_t split = first + 1;
    // Stops one short of the end so that both halves get at least one colour. For pixel counts 1,
    // 1, 6 the half is never reached, and the split leaves two colours on the left and one on the
    // right.
    for (size_t i = first; i < last - 1; ++i) {
      half += colours[i].count;
      split = i + 1;
      if (half * 2 >= total) break;
    }
    boxes[best] = {first, split};
    boxes.insert(boxes.begin() + best + 1, {split, last});
  }
  std::vector<uint32_t> palette;
  for (auto [first, last] : boxes) {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (size_t i = first; i < last; ++i) {
      // The mean is weighted by pixels, so a common colour pulls the entry towards itself.
      for (int c = 0; c < 3; ++c) sum[c] += uint64_t(Channel(colours[i].rgb, c)) * colours[i].count;
      n += colours[i].count;
    }
    uint32_t rgb = 0;
    // Adding n / 2 rounds to the nearest value: 10 and 11 with one pixel each give (21 + 1) / 2 =
    // 11.
    for (int c = 0; c < 3; ++c) rgb |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (16 - 8 * c);
    palette.push_back(rgb);
  }
  return palette;
}

}  // namespace

ImageRecord Quantise(const std::string& name, uint32_t flags, int width, int height,
                     const std::vector<uint32_t>& argb) {
  return Quantise(name, flags, width, height, argb, QuantiseOptions{});
}

// Maps ARGB pixels to palette indices in two passes: the first counts the visible colours to build
// the palette, the second picks an entry for each pixel. `argb` must hold at least width * height
// pixels. Fully transparent pixels get index 255 and key-coloured ones index 0; the transparent
// test comes first, so a pixel with alpha 0 is never a key pixel.
ImageRecord Quantise(const std::string& name, uint32_t flags, int width, int height,
                     const std::vector<uint32_t>& argb, const QuantiseOptions& options) {
  ImageRecord out;
  out.name = name;
  out.flags = flags;
  out.width = static_cast<uint16_t>(width);
  out.height = static_cast<uint16_t>(height);
  const size_t count = static_cast<size_t>(width) * height;
  const std::optional<uint32_t> key = options.keyIndex0;
  auto isKey = [&](uint32_t p) { return key && (p >> 24) != 0 && (p & 0xFFFFFF) == *key; };
  bool transparent = false, partial = false;
  std::unordered_map<uint32_t, uint32_t> counts;  // visible RGB -> pixels (looked up only)
  std::vector<uint32_t> firstSeen;
  for (size_t i = 0; i < count; ++i) {
    uint32_t a = argb[i] >> 24;
    // Alpha 0 counts as partial too, so a picture with fully transparent pixels also gets an alpha
    // plane.
    if (a < 255) partial = true;
    if (a == 0) {
      transparent = true;
      continue;
    }
    if (isKey(argb[i])) continue;
    uint32_t rgb = argb[i] & 0xFFFFFF;
    // Keeps the colours in order of first appearance. The palette is built from this list and not
    // by walking the hash map, whose order is unspecified, so equal input gives equal output.
    if (counts[rgb]++ == 0) firstSeen.push_back(rgb);
  }
  const size_t limit = std::clamp<size_t>(options.colours, 1, 256);
  const size_t reserved = (transparent ? 1 : 0) + (key ? 1 : 0);
  // The transparent index and the key colour come out of the colour budget: a limit of 16 with
  // both leaves 14. At least one entry is left for ordinary colours.
  const size_t room = limit > reserved ? limit - reserved : 1;
  std::vector<uint32_t> palette;
  size_t firstChoice = 0;  // entries below it are never chosen for ordinary colours
  // A shared palette is used as given, without counting colours. With a key, its entry 0 has to be
  // the key colour, since key pixels are mapped to 0 and ordinary ones start at 1.
  if (options.shared) {
    palette = *options.shared;
    if (palette.empty()) palette.push_back(0);
    if (key) firstChoice = 1;
  } else {
    // When the colours fit they are kept exactly; the median cut runs only when there are too
    // many.
    if (firstSeen.size() <= room) {
      palette = firstSeen;
    } else {
      std::vector<Colour> colours;
      for (uint32_t rgb : firstSeen) colours.push_back(Colour{rgb, counts[rgb]});
      // Sorted by value so that the cut starts from an order that does not depend on where the
      // colours appear in the picture.
      std::sort(colours.begin(), colours.end(), [](const Colour& a, const Colour& b) { return a.rgb < b.rgb; });
      palette = MedianCut(std::move(colours), room);
    }
    if (key) {
      // Putting the key in front moves the other colours up by one, which is why ordinary colours
      // are then chosen from entry 1 on.
      palette.insert(palette.begin(), *key);
      firstChoice = 1;
    }
  }
  // The last entry stays free for the transparent index 255.
  const size_t choices = transparent ? std::min<size_t>(palette.size(), 255) : std::min<size_t>(palette.size(), 256);
  // The nearest entry (lowest index among equals). The entries open to ordinary
  // colours are kept sorted by red: the search walks out from the colour's red and
  // stops on each side once red alone is farther than the best so far.
  std::vector<std::pair<int, size_t>> byRed;
  for (size_t p = firstChoice; p < choices; ++p) byRed.emplace_back(Channel(palette[p], 0), p);
  std::sort(byRed.begin(), byRed.end());
  std::unordered_map<uint32_t, uint8_t> index;
  // Finds the entry with the smallest squared RGB distance and remembers the answer for each
  // colour, so repeated colours cost one lookup.
  auto nearest = [&](uint32_t rgb) -> uint8_t {
    auto it = index.find(rgb);
    if (it != index.end()) return it->second;
    // The fallback when no entry is open to ordinary colours: with the key as sole entry,
    // firstChoice is 1 and choices is 1, which gives index 0.
    size_t best = std::min(firstChoice, choices - 1);
    int64_t bestDistance = INT64_MAX;
    const int red = Channel(rgb, 0);
    auto consider = [&](size_t p) {
      int64_t d = 0;
      for (int c = 0; c < 3; ++c) {
        int64_t diff = Channel(rgb, c) - Channel(palette[p], c);
        d += diff * diff;
      }
      // The two walks do not visit entries in index order, so the lowest index among equals has to
      // be chosen explicitly.
      if (d < bestDistance || (d == bestDistance && p < best)) bestDistance = d, best = p;
    };
    const auto start = std::lower_bound(byRed.begin(), byRed.end(), std::make_pair(red, size_t{0}));
    for (auto k = start; k != byRed.end(); ++k) {
      const int64_t dr = k->first - red;
      // Stops only when red alone is strictly farther, since an entry at the same distance may
      // still win by a lower index. With a best distance of 25, a red difference of 5 is still
      // examined and 6 ends the walk.
      if (dr * dr > bestDistance) break;
      consider(k->second);
    }
    for (auto k = start; k != byRed.begin();) {
      --k;
      const int64_t dr = red - k->first;
      if (dr * dr > bestDistance) break;
      consider(k->second);
    }
    index[rgb] = static_cast<uint8_t>(best);
    return static_cast<uint8_t>(best);
  };
  // Index 255 has to exist when there are transparent pixels, so the palette then takes all 256
  // entries however few colours it has.
  size_t entries = transparent ? 256 : std::max<size_t>(palette.size(), 1);
  out.paletteBits = 0;
  while ((size_t{1} << out.paletteBits) < entries) ++out.paletteBits;
  // The size becomes the smallest power of two that holds the entries, padded with black: 5
  // colours give 3 bits and 8 entries. Existing entries keep their indices.
  palette.resize(size_t{1} << out.paletteBits, 0);
  out.palette = palette;
  out.pixels.resize(count);
  // Errors carried to the pixels not yet mapped (dithering), per channel.
  std::vector<std::array<int32_t, 3>> error(options.dither ? count : 0, {0, 0, 0});
  for (size_t i = 0; i < count; ++i) {
    // Transparent and key pixels are settled before any dithering: they spread no error, and error
    // carried to them from neighbours is dropped.
    if ((argb[i] >> 24) == 0) {
      out.pixels[i] = 255;
      continue;
    }
    if (isKey(argb[i])) {
      out.pixels[i] = 0;
      continue;
    }
    uint32_t rgb = argb[i] & 0xFFFFFF;
    if (!options.dither) {
      out.pixels[i] = nearest(rgb);
      continue;
    }
    int32_t want[3];
    uint32_t wanted = 0;
    for (int c = 0; c < 3; ++c) {
      // Errors are stored in sixteenths and divided when they are read, so small shares add up
      // before they are rounded. The clamp keeps the sum a valid channel value.
      want[c] = std::clamp<int32_t>(Channel(rgb, c) + error[i][static_cast<size_t>(c)] / 16, 0, 255);
      wanted |= static_cast<uint32_t>(want[c]) << (16 - 8 * c);
    }
    const uint8_t chosen = nearest(wanted);
    out.pixels[i] = chosen;
    const size_t x = i % static_cast<size_t>(width);
    // Shares that would fall outside the picture are dropped; without the left and right tests
    // they would land on the opposite edge of a neighbouring row.
    const bool right = x + 1 < static_cast<size_t>(width), left = x > 0, below = i + width < count;
    for (int c = 0; c < 3; ++c) {
      // Floyd-Steinberg weights of 7, 3, 5 and 1 sixteenths. Wanting 100 and getting 84 leaves 16,
      // so the pixel to the right receives 7, below left 3, below 5 and below right 1. They all go
      // to pixels later in the scan.
      const int32_t e = want[c] - Channel(palette[chosen], c);
      if (right) error[i + 1][static_cast<size_t>(c)] += e * 7;
      if (below && left) error[i + width - 1][static_cast<size_t>(c)] += e * 3;
      if (below) error[i + width][static_cast<size_t>(c)] += e * 5;
      if (below && right) error[i + width + 1][static_cast<size_t>(c)] += e;
    }
  }
  // The alpha plane holds each pixel's full 8-bit alpha and is left empty when the whole picture
  // is opaque, which makes WriteImageChunk omit its chunk.
  if (partial) {
    out.alpha.resize(count);
    for (size_t i = 0; i < count; ++i) out.alpha[i] = static_cast<uint8_t>(argb[i] >> 24);
  }
  return out;
}

namespace {
// A name's position is its code, counted from 0, so the order must not change. WriteMaterialChunk
// adds 1 to the codes it stores.
const char* const kBlendNames[] = {"ZERO",       "ONE",           "SRC_COLOR",     "INV_SRC_COLOR",
                                   "DEST_COLOR", "INV_DEST_COLOR", "SRC_ALPHA",     "INV_SRC_ALPHA",
                                   "DEST_ALPHA", "INV_DEST_ALPHA", "SRC_ALPHA_SAT"};
}

// Needs an exact, upper-case match: "SRC_ALPHA" gives 6. The bound 11 is the length of the table
// and has to change with it, here and in BlendName.
std::optional<uint32_t> BlendFromName(std::string_view name) {
  for (uint32_t i = 0; i < 11; ++i)
    if (name == kBlendNames[i]) return i;
  return std::nullopt;
}

// Codes past the table give "?", which BlendFromName does not accept.
const char* BlendName(uint32_t code) { return code < 11 ? kBlendNames[code] : "?"; }

}  // namespace o3d
