/*
 * Parses the recipe statements for node trees, draw lists, texture flips, animations and animation
 * groups, and writes each as a chunk. ReadSceneStatement picks the parser by the statement's first
 * word; the parser fills a record from the reader, checks it and passes it to the chunk writer
 * last, so a statement that fails its checks writes nothing. Block drives the braced bodies and
 * PushBalance follows pushes and pops across their entries. Names of other objects go through the
 * object table, and a null answer means the object is not known yet, so checks against its counts
 * or nodes are left out.
 */
#include "recipe_scene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "mesh_build.h"
#include "obj_import.h"

namespace o3d::recipe {
namespace {

// Pushes and pops of one list: they must balance and stay within kMaxPushDepth.
class PushBalance {
 public:
  // Before the entry's drawing: its push; after: its pop.
  void Entry(RecipeReader& r, bool push, bool pop) {
    // The push is counted before the pop, so one entry may carry both and leave the depth as it
    // was, even at the outermost level.
    if (push && ++depth_ > kMaxPushDepth) r.Fail("pushes nest deeper than " + std::to_string(kMaxPushDepth) + " levels");
    if (pop && depth_-- == 0) r.Fail("pop without a push");
  }
  void End(RecipeReader& r) {
    // Pops without a push were caught entry by entry, so only pushes still open can remain here.
    if (depth_ > 0) r.Fail(std::to_string(depth_) + " push(es) without a pop");
  }

 private:
  int depth_ = 0;
};

// `{`, then the block's lines until `}`: body(first word) reads each line.
template <typename Line>
void Block(RecipeReader& r, Line line) {
  // The callback reports errors through the reader and simply returns; the loop then ends because
  // Ok has turned false.
  if (r.Next().text != "{") return r.Fail("expected '{'");
  while (r.Ok()) {
    if (!r.SkipNewlines()) return r.Fail("missing '}'");
    const std::string word = r.Next().text;
    if (word == "}") return;
    line(word);
    // After an entry the line must end, close the block or start another entry with the same word,
    // as in `frame 1 2 3 frame 4 5 6 }`. AfterNewline covers value lists: MoreValues has already
    // stepped over the newline, so the next word is on a new line although AtLineEnd is false.
    if (r.Ok() && !r.AtLineEnd() && r.Peek() != "}" && r.Peek() != word && !r.AfterNewline()) r.Fail("unexpected '" + r.Peek() + "'");
  }
}

// Values up to the next keyword, `}` or the end: they may run over several lines.
bool MoreValues(RecipeReader& r, const char* keyword) {
  // Leaves the cursor on the next word even when it answers false, so Block sees the keyword or
  // brace that ended the list. At the end of the recipe it also answers false, and Block then
  // reports the missing brace.
  if (!r.SkipNewlines()) return false;
  const std::string next = r.Peek();
  return next != "}" && next != keyword;
}

std::array<float, 3> Vector(RecipeReader& r, const char* what) {
  std::array<float, 3> v{};
  for (float& f : v) f = r.Float(what);
  return v;
}

// A geometry named by a statement: written before it, or in another file (warning).
std::string GeometryName(RecipeReader& r, ObjectTable& objects, const RecipeObject** found) {
  // The table is asked only when the name was read without error, so a bad name leaves no miss
  // behind. *found is null for a geometry not written so far, and callers must allow for that.
  const std::string name = r.Name("geometry name");
  *found = r.Ok() ? objects.Refer(Section::kGeometry, name, r.Position()) : nullptr;
  return name;
}

void Written(RecipeReader& r, bool written, const std::string& error) {
  // The writer has no token of its own, so its message is placed at the last token the statement
  // read.
  if (!written) r.Fail(error);
}

// nodetree NAME { node NAME [geometry G] [push] [pop] [draw] [transform] [callback]
//                 [flags N] [at X Y Z] [angles X Y Z] ... }
void NodeTree(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  NodeTreeRecord tree;
  tree.name = r.Name("node tree name");
  PushBalance balance;
  Block(r, [&](const std::string& word) {
    if (word != "node") return r.Fail("expected 'node', not '" + word + "'");
    TreeNodeRecord n;
    n.name = r.Name("node name");
    // Node names must be unique within a tree, since a visibility statement picks its nodes by
    // name.
    for (const TreeNodeRecord& other : tree.nodes)
      if (other.name == n.name) return r.Fail("node '" + n.name + "' twice in " + tree.name);
    // The options of a node stay on its line; unlike frame values they do not run on to the next
    // one.
    while (r.Ok() && !r.AtLineEnd() && r.Peek() != "}") {
      const std::string opt = r.Next().text;
      const RecipeObject* geometry = nullptr;
      // Each keyword sets its bits in the same word that `flags` ORs a raw number into, so
      // keywords and numbers add up in any order and none clears another's bits. `transform` sets
      // two bits, 20 and 21.
      if (opt == "geometry") n.geometry = GeometryName(r, objects, &geometry);
      else if (opt == "push") n.flags |= 1u << 16;
      else if (opt == "pop") n.flags |= 1u << 17;
      else if (opt == "draw") n.flags |= 1u << 18;
      else if (opt == "callback") n.flags |= 1u << 19;
      else if (opt == "transform") n.flags |= 3u << 20;
      else if (opt == "flags") n.flags |= static_cast<uint32_t>(r.Number("flags", 0xFFFFFFFF));
      else if (opt == "at") n.position = Vector(r, "position");
      else if (opt == "angles")
        for (uint16_t& a : n.angles) a = r.Angle("angle");
      else return r.Fail("unknown node option '" + opt + "'");
    }
    // Tests the bits and not the keywords, so `flags 0x40000` needs a geometry just as `draw`
    // does. The push and pop bits are read the same way below.
    if (r.Ok() && (n.flags & (1u << 18)) && n.geometry.empty()) return r.Fail("node '" + n.name + "' draws no geometry");
    balance.Entry(r, n.flags & (1u << 16), n.flags & (1u << 17));
    tree.nodes.push_back(std::move(n));
  });
  // Open pushes are counted only after the whole block has been read; a push may be closed by any
  // later node of the tree.
  if (r.Ok()) balance.End(r);
  std::string error;
  if (r.Ok()) Written(r, WriteNodeTreeChunk(w, tree, &error), error);
}

// drawlist NAME { entry NAME [geometry G] [push] [pop] [multiply] [draw] [callback]
//                 [flags N] [at X Y Z] [matrix 12 numbers] ... }
void DrawList(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  DrawListRecord list;
  list.name = r.Name("draw list name");
  PushBalance balance;
  Block(r, [&](const std::string& word) {
    if (word != "entry") return r.Fail("expected 'entry', not '" + word + "'");
    DrawListEntryRecord e;
    e.name = r.Name("entry name");
    // Starts as the identity: nine numbers for the axes, then three for the position. An entry
    // with neither `at` nor `matrix` keeps it.
    std::array<float, 12> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    while (r.Ok() && !r.AtLineEnd() && r.Peek() != "}") {
      const std::string opt = r.Next().text;
      const RecipeObject* geometry = nullptr;
      if (opt == "geometry") e.geometry = GeometryName(r, objects, &geometry);
      else if (opt == "multiply") e.flags |= 1u << 24;
      else if (opt == "push") e.flags |= 1u << 25;
      else if (opt == "pop") e.flags |= 1u << 26;
      else if (opt == "draw") e.flags |= 1u << 27;
      else if (opt == "callback") e.flags |= 1u << 28;
      else if (opt == "flags") e.flags |= static_cast<uint32_t>(r.Number("flags", 0xFFFFFFFF));
      else if (opt == "at") {
        const auto at = Vector(r, "position");
        // Overwrites only the last three numbers, so `at` after `matrix` moves that matrix, while
        // `matrix` after `at` replaces the position as well.
        std::copy(at.begin(), at.end(), matrix.begin() + 9);
      } else if (opt == "matrix") {
        for (float& f : matrix) f = r.Float("matrix value");
      } else return r.Fail("unknown entry option '" + opt + "'");
    }
    // As with nodes, the bit counts however it was set: `flags 0x8000000` is the same as `draw`.
    if (r.Ok() && (e.flags & (1u << 27)) && e.geometry.empty()) return r.Fail("entry '" + e.name + "' draws no geometry");
    e.matrix = matrix;
    balance.Entry(r, e.flags & (1u << 25), e.flags & (1u << 26));
    list.entries.push_back(std::move(e));
  });
  if (r.Ok()) balance.End(r);
  std::string error;
  if (r.Ok()) Written(r, WriteDrawListChunk(w, list, &error), error);
}

// textureflip NAME material M { TEXTURE ... }
void TextureFlip(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  TextureFlipRecord flip;
  flip.name = r.Name("texture flip name");
  if (r.Ok() && !r.Accept("material")) return r.Fail("expected 'material'");
  flip.material = r.Name("material name");
  // The answer is not needed here; the call makes the table keep a miss, which is judged after the
  // last statement.
  if (r.Ok()) objects.Refer(Section::kMaterial, flip.material, r.Position());
  if (r.Ok() && r.Next().text != "{") return r.Fail("expected '{'");
  while (r.Ok()) {
    if (!r.SkipNewlines()) return r.Fail("missing '}'");
    // Tested before a name is read, so an unquoted brace closes the list while a quoted one would
    // be a texture name. The names may stand on one line or on several.
    if (r.Accept("}")) break;
    flip.textures.push_back(r.Name("texture name"));
    if (r.Ok()) objects.Refer(Section::kTexture, flip.textures.back(), r.Position());
  }
  if (!r.Ok()) return;
  if (flip.textures.empty()) return r.Fail("texture flip " + flip.name + " needs at least one texture");
  if (flip.textures.size() > 0x7FFF) return r.Fail("more than 32767 textures in " + flip.name);
  WriteTextureFlipChunk(w, flip);
}

// `frame obj "file.obj" [mirror z]`: the positions of the file's mesh, split and
// ordered as the geometry statement makes them from the same file.
bool ObjFramePositions(RecipeReader& r, std::vector<std::array<float, 3>>* positions) {
  const std::string path = r.Name("OBJ file");
  std::string resolved;
  if (!r.Ok() || !r.Path(path, &resolved)) return false;
  // Keeps the token of the file name, because errors in opening or importing the file are found
  // after `mirror z` has been read.
  const size_t where = r.Position();
  ObjOptions options;
  options.name = resolved;
  options.material = "frame";  // the frame keeps positions only
  if (r.Accept("mirror")) {
    // Steps over the wrong word first, so that Fail, which names the token just read, points at it
    // and not at `mirror`.
    if (!r.Accept("z")) return r.Next(), r.Fail("expected 'z' after 'mirror'"), false;
    options.mirrorZ = true;
  }
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return r.FailAt(where, "cannot read '" + path + "'"), false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MeshBuilder mesh;
  std::vector<std::string> notes;
  std::string error;
  MeshRecord record;
  // Goes through the whole mesh build instead of taking the file's positions directly, because
  // splitting and reordering change their number and order, and a frame has to match the geometry
  // position for position.
  if (!ImportObj(text, options, &mesh, &notes, &error) || !FinishMesh("frame", mesh, &record, &error))
    return r.FailAt(where, error), false;
  *positions = std::move(record.positions);
  return true;
}

// vertexanim NAME geometry G [bounds X Y Z R] { frame X Y Z ... | frame obj "file.obj" [mirror z] }
void VertexAnim(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  VertexAnimationRecord a;
  a.name = r.Name("vertex animation name");
  if (r.Ok() && !r.Accept("geometry")) return r.Fail("expected 'geometry'");
  const RecipeObject* geometry = nullptr;
  a.geometry = GeometryName(r, objects, &geometry);
  if (r.Accept("bounds")) {
    std::array<float, 4> b{};
    for (float& f : b) f = r.Float("bounds");
    a.bounds = b;
  }
  // Errors about the animation as a whole are placed here, ahead of the block, and not at its
  // closing brace.
  const size_t start = r.Position();
  Block(r, [&](const std::string& word) {
    if (word != "frame") return r.Fail("expected 'frame', not '" + word + "'");
    const size_t at = r.Position();
    std::vector<std::array<float, 3>> frame;
    if (r.Accept("obj")) {
      if (!ObjFramePositions(r, &frame)) return;
    } else {
      while (r.Ok() && MoreValues(r, "frame")) frame.push_back(Vector(r, "position"));
    }
    // A known geometry sets the count. Otherwise the first frame is compared with itself and
    // passes, and sets the count for the rest: after a first frame of 4 positions, one of 5 is
    // refused.
    const size_t want = geometry ? geometry->vertices : a.frames.empty() ? frame.size() : a.frames[0].size();
    if (r.Ok() && frame.size() != want)
      return r.FailAt(at, "frame holds " + std::to_string(frame.size()) + " positions, the geometry " +
                              std::to_string(want));
    a.frames.push_back(std::move(frame));
  });
  if (!r.Ok()) return;
  if (a.frames.empty()) return r.FailAt(start, "vertex animation " + a.name + " needs at least one frame");
  // The frames were all held to one size above, so testing the first is enough, and the cast to 16
  // bits below loses nothing.
  if (a.frames[0].size() > 0x7FFF || a.frames.size() > 0x7FFF)
    return r.FailAt(start, "vertex animation " + a.name + ": over 32767 vertices or frames");
  a.vertices = static_cast<uint16_t>(a.frames[0].size());
  if (!a.bounds) {
    // The sphere around every frame: the box's centre and the farthest position.
    std::array<float, 3> lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const auto& f : a.frames)
      for (const auto& p : f)
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
    std::array<float, 4> b{};
    // With no vertices lo and hi are still infinite and their sum would not be a number, so the
    // bounds stay zero.
    if (a.vertices > 0) {
      // The box over all frames gives the centre, and the radius needs a second pass once that
      // centre is known. Positions (0,0,0) and (2,0,0) give centre (1,0,0) and radius 1.
      for (int c = 0; c < 3; ++c) b[c] = (lo[c] + hi[c]) / 2;
      for (const auto& f : a.frames)
        for (const auto& p : f)
          b[3] = std::max(b[3], std::sqrt((p[0] - b[0]) * (p[0] - b[0]) + (p[1] - b[1]) * (p[1] - b[1]) +
                                          (p[2] - b[2]) * (p[2] - b[2])));
    }
    a.bounds = b;
  }
  std::string error;
  Written(r, WriteVertexAnimationChunk(w, a, &error), error);
}

// colouranim NAME geometry G first N { frame COLOUR ... }   (first counted from 1)
// texcoordanim NAME geometry G first N { frame U V ... }    (first counted from 0)
void ValueAnim(RecipeReader& r, ChunkWriter& w, ObjectTable& objects, bool colours) {
  const std::string name = r.Name(colours ? "colour animation name" : "texture-coordinate animation name");
  if (r.Ok() && !r.Accept("geometry")) return r.Fail("expected 'geometry'");
  const RecipeObject* geometry = nullptr;
  const std::string geometryName = GeometryName(r, objects, &geometry);
  if (r.Ok() && !r.Accept("first")) return r.Fail("expected 'first'");
  const uint32_t first = static_cast<uint32_t>(r.Number("first", 0xFFFF));
  const size_t firstAt = r.Position();
  // Zero has to go here, because the range check below takes first - 1 in unsigned arithmetic and
  // would wrap around.
  if (r.Ok() && colours && first == 0) return r.Fail("colours are counted from 1: first is 1 or more");
  std::vector<std::vector<uint32_t>> colourFrames;
  std::vector<std::vector<std::array<float, 2>>> uvFrames;
  std::vector<size_t> frameAt;
  Block(r, [&](const std::string& word) {
    if (word != "frame") return r.Fail("expected 'frame', not '" + word + "'");
    // Saved per frame, since the frames are compared only after the block has been read and the
    // error should still name the frame at fault.
    frameAt.push_back(r.Position());
    if (colours) {
      colourFrames.emplace_back();
      while (r.Ok() && MoreValues(r, "frame")) colourFrames.back().push_back(r.Colour());
    } else {
      uvFrames.emplace_back();
      while (r.Ok() && MoreValues(r, "frame")) {
        const float u = r.Float("u");
        uvFrames.back().push_back({u, r.Float("v")});
      }
    }
  });
  if (!r.Ok()) return;
  const size_t frames = colours ? colourFrames.size() : uvFrames.size();
  if (frames == 0) return r.FailAt(firstAt, name + " needs at least one frame");
  // The first frame is compared with itself, so for it only the test for emptiness counts; it then
  // sets the size of the others.
  for (size_t f = 0; f < frames; ++f) {
    const size_t n = colours ? colourFrames[f].size() : uvFrames[f].size();
    const size_t n0 = colours ? colourFrames[0].size() : uvFrames[0].size();
    if (n == 0 || n != n0)
      return r.FailAt(frameAt[f], "every frame needs the same number of values, at least one");
  }
  const size_t perFrame = colours ? colourFrames[0].size() : uvFrames[0].size();
  if (geometry) {
    const uint32_t have = colours ? geometry->colours : geometry->texCoords;
    // Brings both kinds to a count from 0. Four colours from first 3 start at 2 and fit a geometry
    // with 6 colours; four texture coordinates from first 3 start at 3 and need 7. The sum is
    // wider than 32 bits, so it cannot wrap.
    const uint64_t start = colours ? first - 1 : first;
    if (start + perFrame > have)
      return r.FailAt(firstAt, "the block of " + std::to_string(perFrame) + " from " + std::to_string(first) +
                                   " does not fit the " + std::to_string(have) +
                                   (colours ? " vertex colours" : " texture coordinates") + " of " + geometryName);
  }
  std::string error;
  if (colours) {
    // `first` is stored as the statement gave it, counted from 1 for colours and from 0 for
    // texture coordinates.
    ColourAnimationRecord a{name, geometryName, first, std::move(colourFrames)};
    Written(r, WriteColourAnimationChunk(w, a, &error), error);
  } else {
    TexCoordAnimationRecord a{name, geometryName, first, std::move(uvFrames)};
    Written(r, WriteTexCoordAnimationChunk(w, a, &error), error);
  }
}

// A frame list: numbers and ranges "0-3 8 10-12".
bool FrameRange(const std::string& text, uint32_t* first, uint32_t* last) {
  // Splits at the first dash: "8" gives 8 to 8 and "0-3" gives 0 to 3. Each part must be a whole
  // number, so "-3", "3-" and "1-2-3" are refused, as is a range that runs backwards, "3-0".
  const size_t dash = text.find('-');
  auto parse = [](std::string_view s, uint32_t* v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
  };
  const std::string_view all(text);
  if (dash == std::string::npos) return parse(all, first) && (*last = *first, true);
  return parse(all.substr(0, dash), first) && parse(all.substr(dash + 1), last) && *first <= *last;
}

// visibility NAME container TREE frames N { node NAME FRAMES... }
void Visibility(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  VisibilityAnimationRecord a;
  a.name = r.Name("visibility animation name");
  if (r.Ok() && !r.Accept("container")) return r.Fail("expected 'container'");
  a.container = r.Name("node tree name");
  // When the tree is not known yet, node names pass unchecked and only repeats within this
  // statement are refused.
  const RecipeObject* tree = r.Ok() ? objects.Refer(Section::kNodeTree, a.container, r.Position()) : nullptr;
  if (r.Ok() && !r.Accept("frames")) return r.Fail("expected 'frames'");
  a.frameCount = static_cast<uint16_t>(r.Number("frame count", 0xFFFF));
  if (r.Ok() && a.frameCount == 0) return r.Fail("a visibility animation needs at least one frame");
  Block(r, [&](const std::string& word) {
    if (word != "node") return r.Fail("expected 'node', not '" + word + "'");
    VisibilityTrackRecord t;
    t.node = r.Name("node name");
    if (r.Ok() && tree && std::find(tree->nodes.begin(), tree->nodes.end(), t.node) == tree->nodes.end())
      return r.Fail("node tree " + a.container + " has no node '" + t.node + "'");
    for (const VisibilityTrackRecord& other : a.tracks)
      if (other.node == t.node) return r.Fail("node '" + t.node + "' twice in " + a.name);
    while (r.Ok() && !r.AtLineEnd() && r.Peek() != "}") {
      const std::string text = r.Next().text;
      uint32_t first = 0, last = 0;
      if (!FrameRange(text, &first, &last)) return r.Fail("bad frame or range '" + text + "'");
      // Frames count from 0, so with `frames 10` the last one is 9. As the range is in order,
      // testing `last` covers `first` too, and it keeps the cast to 16 bits below exact.
      if (last >= a.frameCount)
        return r.Fail("frame " + std::to_string(last) + " is past the " + std::to_string(a.frameCount) + " frames");
      for (uint32_t f = first; f <= last; ++f) t.visibleFrames.push_back(static_cast<uint16_t>(f));
    }
    a.tracks.push_back(std::move(t));
  });
  if (r.Ok() && a.tracks.size() > 0x7FFF) return r.Fail("more than 32767 nodes in " + a.name);
  std::string error;
  if (r.Ok()) Written(r, WriteVisibilityAnimationChunk(w, a, &error), error);
}

// group NAME frames N { member ANIMATION [loop|hold] [shift S] ... }
void Group(RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  AnimationGroupRecord g;
  g.name = r.Name("group name");
  if (r.Ok() && !r.Accept("frames")) return r.Fail("expected 'frames'");
  g.frameCount = static_cast<uint16_t>(r.Number("frame count", 0xFFFF));
  Block(r, [&](const std::string& word) {
    if (word != "member") return r.Fail("expected 'member', not '" + word + "'");
    GroupMemberRecord m;
    m.animation = r.Name("animation name");
    if (!r.Ok()) return;
    // Caught before the table is asked: the group is not written yet, so the lookup would only
    // record a miss under its own name.
    if (m.animation == g.name) return r.Fail("group " + g.name + " cannot hold itself");
    const RecipeObject* member = objects.Refer(Section::kAnimation, m.animation, r.Position());
    // Refuses only an animation known to have zero frames. One that is not written yet, or whose
    // chunk gives no frame count, is let through.
    if (member && member->frames && *member->frames == 0)
      return r.Fail("animation '" + m.animation + "' has no frames");
    while (r.Ok() && !r.AtLineEnd() && r.Peek() != "}") {
      const std::string opt = r.Next().text;
      // `loop` and `hold` set the same field, so the later word wins; the shift is limited to 0 to
      // 15.
      if (opt == "loop") m.loop = 1;
      else if (opt == "hold") m.loop = 0;
      else if (opt == "shift") m.speedShift = static_cast<int16_t>(r.Number("speed shift", 15));
      else return r.Fail("unknown member option '" + opt + "'");
    }
    g.members.push_back(std::move(m));
  });
  if (r.Ok() && g.members.size() > 0x7FFF) return r.Fail("more than 32767 members in " + g.name);
  if (r.Ok()) WriteAnimationGroupChunk(w, g);
}

}  // namespace

// The result says only whether the word is one of these statements. It is true even when the
// statement failed, so the caller has to ask the reader's Ok for errors; false means nothing was
// read and another parser may try the word.
bool ReadSceneStatement(const std::string& word, RecipeReader& r, ChunkWriter& w, ObjectTable& objects) {
  if (word == "nodetree") NodeTree(r, w, objects);
  else if (word == "drawlist") DrawList(r, w, objects);
  else if (word == "textureflip") TextureFlip(r, w, objects);
  else if (word == "vertexanim") VertexAnim(r, w, objects);
  else if (word == "colouranim") ValueAnim(r, w, objects, true);
  else if (word == "texcoordanim") ValueAnim(r, w, objects, false);
  else if (word == "visibility") Visibility(r, w, objects);
  else if (word == "group") Group(r, w, objects);
  else return false;
  return true;
}

}  // namespace o3d::recipe
