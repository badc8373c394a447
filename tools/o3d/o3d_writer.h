#pragma once
// The one writer of .o3d art files: a chunk builder (sizes filled in at EndChunk),
// helpers that write image/texture and material chunks from plain records, the
// palette quantiser, and the schema table that the writer's checks, the dump and
// the recipe parser share.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/byte_io.h"

namespace o3d {

enum class FieldType { kU8, kU16, kU32, kF32, kString, kBytes };

struct FieldSpec {
  const char* name;
  FieldType type;
};

// A chunk kind: its payload fields in order (a kBytes field takes the rest of the
// payload) and the sub-chunks it may hold.
struct ChunkSchema {
  uint16_t id;
  const char* name;
  std::vector<FieldSpec> fields;
  std::vector<uint16_t> subChunks;
};

const std::vector<ChunkSchema>& Schema();
const ChunkSchema* FindSchema(uint16_t id);
const ChunkSchema* FindSchema(std::string_view name);
const char* FieldTypeName(FieldType type);
std::optional<FieldType> FieldTypeFromName(std::string_view name);

class ChunkWriter {
 public:
  // Opens a chunk; with sizeOverride its size field is written as given (for
  // deliberately malformed files) instead of being filled in at EndChunk.
  void BeginChunk(uint16_t id, std::optional<uint32_t> sizeOverride = std::nullopt);
  void EndChunk();
  void U8(uint8_t v) { out_.U8(v); }
  void U16(uint16_t v) { out_.U16(v); }
  void U32(uint32_t v) { out_.U32(v); }
  void F32(float v) { out_.F32(v); }
  // u8 length then the bytes; texts over 255 bytes are an error.
  void String(std::string_view text);
  void Bytes(const void* data, size_t n) { out_.Bytes(data, n); }
  size_t Depth() const { return open_.size(); }
  // The bytes written so far.
  size_t Size() const { return out_.size(); }
  const std::vector<uint8_t>& Written() const { return out_.bytes(); }
  // Replaces `length` bytes at `at` with others; only outside every open chunk
  // (a skin rewrites a mesh written earlier). False when a chunk is open or the
  // range is not inside what was written.
  bool Splice(size_t at, size_t length, const std::vector<uint8_t>& bytes);
  // The bytes written; every chunk must be closed.
  std::vector<uint8_t> Take();
  // Set when a check failed (string too long, unbalanced chunks, size overflow).
  const std::string& Error() const { return error_; }

 private:
  struct Open {
    size_t start;
    bool overridden;
  };
  core::ByteWriter out_;
  std::vector<Open> open_;
  std::string error_;
};

// An image or texture chunk (0x3040 or 0x3010) as the file holds it.
struct ImageRecord {
  std::string name;
  uint32_t flags = 0;  // bit 0 colour key (key 0), bit 1 one-bit alpha
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t paletteBits = 8;
  std::vector<uint32_t> palette;  // 0xRRGGBB, up to 1 << paletteBits entries
  std::vector<uint8_t> pixels;    // width * height indices, bottom row first
  std::vector<uint8_t> alpha;     // empty, or width * height alpha values
};

struct MaterialRecord {
  MaterialRecord() = default;
  explicit MaterialRecord(std::string n, uint32_t f = 0) : name(std::move(n)), flags(f) {}
  std::string name;
  uint32_t flags = 0;
  std::optional<uint32_t> colour;        // 0xRRGGBB
  std::optional<std::string> texture;
  std::optional<float> transparency;     // percent
  std::optional<std::pair<uint32_t, uint32_t>> blend;  // shader codes (0..10)
};

// A plain mesh as the 0x3000 geometry chunk holds it.
struct MeshPolygon {
  // 3 or 4 corners of (position index, texture-coordinate index).
  std::vector<std::pair<uint16_t, uint16_t>> corners;
};

struct MeshMaterialList {
  std::string material;
  std::vector<uint16_t> polygons;
};

struct MeshRecord {
  std::string name;
  std::vector<std::array<float, 3>> positions;
  std::vector<MeshPolygon> polygons;
  std::vector<std::array<float, 2>> uv;
  std::vector<std::array<float, 3>> normals;   // empty or one per position
  std::vector<MeshMaterialList> materials;     // one 0x3008 each, in order
  std::vector<uint32_t> palette;               // 0xAARRGGBB
  std::vector<uint16_t> colourIndices;         // empty or one palette index per position
  std::optional<std::array<float, 6>> box;     // min x, y, z, then max x, y, z
  std::optional<std::array<float, 4>> sphere;  // centre x, y, z, radius
};

// A skeleton joint as the 0x4121 sub-chunk holds it.
struct JointRecord {
  std::string name;
  uint32_t flags = 0;
  int16_t drawFirst = 0;
  int16_t drawSecond = 0;
  std::optional<std::array<uint16_t, 3>> restAngles;  // with restPosition: a 0x4125
  std::array<float, 3> restPosition = {};
  std::optional<uint32_t> parent;  // the joint value (0x4126): the parent's index
};

struct SkeletonRecord {
  std::string name;
  std::string geometry;
  std::vector<JointRecord> joints;
  std::vector<uint32_t> remap;                   // empty: no 0x4123
  std::vector<std::array<uint8_t, 12>> records;  // empty: no 0x4124
};

// The 0x4120 chunk. False (and nothing written) when a joint's parent is not
// below its own index (the root's is 0) or a remap entry is not a joint.
bool WriteSkeletonChunk(ChunkWriter& w, const SkeletonRecord& skeleton, std::string* error);

// One keyframe channel of an animation (a 0x4202 sub-chunk).
enum class ChannelKind {
  kVector,         // 0x4212: 3 floats per key (vectors)
  kComponent,      // 0x4213: one u16 per key (shorts) driving one component
  kPacked,         // 0x4215: one u32 per key (packed)
  kShortVector,    // 0x4218: 3 u16 per key (shorts)
  kConstantShort,  // 0x4225: 3 u16 (shorts), no frames
  kConstantFloat,  // 0x4226: 3 floats (vectors), no frames
};

struct ChannelRecord {
  std::string name;
  uint32_t joint = 0;
  ChannelKind kind = ChannelKind::kVector;
  std::vector<uint16_t> frames;  // the key frames (keyed kinds)
  std::vector<std::array<float, 3>> vectors;
  std::vector<uint16_t> shorts;
  std::vector<uint32_t> packed;
  uint32_t component = 0;  // kComponent: 0, 1 or 2
};

// The 0x4200 chunk: rotation channels (group 0) and position channels (group 1).
struct AnimationRecord {
  std::string name;
  std::string target;
  uint32_t targetKind = 0;  // 0, 1 or 2
  uint32_t frameCount = 0;
  std::vector<ChannelRecord> rotations;  // empty: no group 0
  std::vector<ChannelRecord> positions;  // empty: no group 1
};

// Packs three 16-bit angles as a 0x4215 key keeps them (their top bits).
uint32_t PackAngles(uint16_t x, uint16_t y, uint16_t z);

// The 0x4200 chunk. False (and nothing written) for a target kind above 2, a keyed
// channel without keys, key frames that do not rise strictly or reach 0xFFFF,
// values that do not match the keys, or a component index above 2.
bool WriteAnimationChunk(ChunkWriter& w, const AnimationRecord& animation, std::string* error);

// A draw-list entry: its name, the geometry it draws, its flags (bits 24 multiply,
// 25 push, 26 pop, 27 draw) and its matrix (rotation rows, then translation).
struct DrawListEntryRecord {
  std::string name;
  std::string geometry;
  uint32_t flags = 0;
  std::optional<std::array<float, 12>> matrix;  // only the last entry may go without
};

struct DrawListRecord {
  std::string name;
  std::vector<DrawListEntryRecord> entries;
};

// The 0x4100 chunk: each entry behind a 0x4101 header, its matrix as a 0x2000.
// False when an entry other than the last has no matrix or there are over 32767.
bool WriteDrawListChunk(ChunkWriter& w, const DrawListRecord& list, std::string* error);

// A node of a node tree (bits 16 push, 17 pop, 18 draw, 20 and 21 transform).
struct TreeNodeRecord {
  std::string name;
  std::string geometry;
  uint32_t flags = 0;
  std::array<uint16_t, 3> angles = {};
  std::array<float, 3> position = {};
};

struct NodeTreeRecord {
  std::string name;
  std::vector<TreeNodeRecord> nodes;
};

// The 0x4140 chunk, each node behind a 0x4141 header. False for over 32767 nodes.
bool WriteNodeTreeChunk(ChunkWriter& w, const NodeTreeRecord& tree, std::string* error);

// A texture flip (0x4006, or 0x4008 which reads alike): a material and its textures by frame.
struct TextureFlipRecord {
  uint16_t id = 0x4006;
  std::string name;
  std::string material;
  std::vector<std::string> textures;
};
void WriteTextureFlipChunk(ChunkWriter& w, const TextureFlipRecord& flip);

// A vertex animation (0x400A): the geometry's positions for every frame (0x400C)
// and a bounding sphere (0x400B).
struct VertexAnimationRecord {
  std::string name;
  std::string geometry;
  uint16_t vertices = 0;
  std::vector<std::vector<std::array<float, 3>>> frames;  // each of `vertices` positions
  std::optional<std::array<float, 4>> bounds;
};
// False when a frame does not hold `vertices` positions or there are over 32767.
bool WriteVertexAnimationChunk(ChunkWriter& w, const VertexAnimationRecord& a, std::string* error);

// Colour (0x4040/0x4041) or texture-coordinate (0x4030/0x4031) blocks per frame.
struct ColourAnimationRecord {
  std::string name;
  std::string geometry;
  uint32_t first = 1;  // the first colour written, counted from 1
  std::vector<std::vector<uint32_t>> frames;  // 0xAARRGGBB, the same count each
};
struct TexCoordAnimationRecord {
  std::string name;
  std::string geometry;
  uint32_t first = 0;  // counted from 0
  std::vector<std::vector<std::array<float, 2>>> frames;
};
bool WriteColourAnimationChunk(ChunkWriter& w, const ColourAnimationRecord& a, std::string* error);
bool WriteTexCoordAnimationChunk(ChunkWriter& w, const TexCoordAnimationRecord& a, std::string* error);

// A visibility animation (0x4020/0x4021) of nodes of a node tree: the writer builds
// the (uid, offset) head and one bit track per node from the frames it is visible on.
struct VisibilityTrackRecord {
  std::string node;
  std::vector<uint16_t> visibleFrames;
};
struct VisibilityAnimationRecord {
  std::string name;
  std::string container;
  uint16_t frameCount = 0;
  std::vector<VisibilityTrackRecord> tracks;
};
// False for a visible frame at or past the frame count.
bool WriteVisibilityAnimationChunk(ChunkWriter& w, const VisibilityAnimationRecord& a, std::string* error);

// An animation group (0x4007): members by name, each looping or holding, at a speed shift.
struct GroupMemberRecord {
  std::string animation;
  int16_t loop = 1;
  int16_t speedShift = 0;
};
struct AnimationGroupRecord {
  std::string name;
  uint16_t frameCount = 0;
  std::vector<GroupMemberRecord> members;
};
void WriteAnimationGroupChunk(ChunkWriter& w, const AnimationGroupRecord& g);

void WriteImageChunk(ChunkWriter& w, uint16_t id, const ImageRecord& image);

// A sprite chunk (0x3041): the picture as its 0x3010 sub-chunk.
struct SpriteRecord {
  std::string name;
  uint32_t designWidth = 640;
  uint32_t designHeight = 480;
  std::string material;
  ImageRecord picture;
};
void WriteSpriteChunk(ChunkWriter& w, const SpriteRecord& sprite);

// A font chunk (0x3060): the picture (0x3010), then the glyph table (0x3061) of
// 256 records (x, y from the top of the picture, width), characters 0 to 255.
struct GlyphRecord {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
};
struct FontRecord {
  std::string name;
  uint32_t lineHeight = 0;
  uint32_t designWidth = 640;
  uint32_t designHeight = 480;
  uint32_t slant = 0;
  std::string material;
  ImageRecord picture;
  std::array<GlyphRecord, 256> glyphs{};
};
void WriteFontChunk(ChunkWriter& w, const FontRecord& font);
// Sub-chunks in the order positions, polygons, uv, normals, materials, palette,
// vertex colours, box, sphere; absent parts are left out.
void WriteGeometryChunk(ChunkWriter& w, const MeshRecord& mesh);
void WriteMaterialChunk(ChunkWriter& w, const MaterialRecord& material);

// Turns 32-bit ARGB pixels (bottom row first) into an image record: an exact
// palette when the visible colours fit, else median cut with fixed tie-breaks.
// Fully transparent pixels take index 255; any alpha below 255 adds an alpha plane.
ImageRecord Quantise(const std::string& name, uint32_t flags, int width, int height,
                     const std::vector<uint32_t>& argb);

// Per-image choices of the quantiser.
struct QuantiseOptions {
  // At most this many palette entries (1 to 256), the key's and the transparent
  // index 255 included; the palette bits shrink to fit when nothing is transparent.
  size_t colours = 256;
  // Map onto this palette (0xRRGGBB, as another image's record holds it) instead of
  // making one: images that share a palette.
  const std::vector<uint32_t>* shared = nullptr;
  // The key colour (0xRRGGBB) takes palette index 0 and no other colour does: the
  // engine's colour key (image flag 1) hides index 0.
  std::optional<uint32_t> keyIndex0;
  // Floyd-Steinberg error diffusion, in storage order, when colours are merged.
  bool dither = false;
};
ImageRecord Quantise(const std::string& name, uint32_t flags, int width, int height,
                     const std::vector<uint32_t>& argb, const QuantiseOptions& options);

// Blend factor names of the render-driver interface ("ONE", "INV_SRC_ALPHA"...).
std::optional<uint32_t> BlendFromName(std::string_view name);
const char* BlendName(uint32_t code);

}  // namespace o3d
