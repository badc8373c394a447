// The animation statement: a skeletal clip (0x4200) of a skeleton or node tree
// built above in the recipe, its channels per joint by name, each of one kind with
// its keys as `frame: values`. Rotations are in degrees; positions in render units.
#include <cmath>

#include "recipe_mesh.h"

namespace o3d::recipe {

namespace {

// A key is one or more digits closed by a colon, such as '12:'. A lone ':' fails on its size, and
// words such as 'rotation' or '}' fail too, which is how Keys finds the end of a channel.
bool IsKey(const std::string& word) {
  if (word.size() < 2 || word.back() != ':') return false;
  for (size_t i = 0; i + 1 < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}

// Collects the whole statement in clip_ and hands it to the writer only after the closing brace,
// so a statement that fails while being read leaves the body as it was.
class AnimationReader {
 public:
  AnimationReader(RecipeReader& r, ChunkWriter& body, ObjectTable& objects) : r_(r), body_(body), objects_(objects) {}

  void Run() {
    clip_.name = r_.Name("animation name");
    // Kept for the writer's error in the last step, when the reader already stands past the
    // closing brace.
    const size_t named = r_.Position();
    if (!r_.Ok()) return;
    if (!r_.Accept("target")) {
      r_.Next();
      return r_.Fail("expected 'target'");
    }
    clip_.target = r_.Name("target name");
    if (!r_.Ok()) return;
    // Joints are named, so the target must be written above: a skeleton, else a node tree.
    const size_t at = r_.Position();
    target_ = objects_.Find(Section::kSkeleton, clip_.target);
    // The kind follows from where the name was found, 1 for a skeleton and 2 for a node tree. A
    // `kind` option below overrides it without changing the target whose joints are looked up.
    clip_.targetKind = 1;
    if (!target_) {
      target_ = objects_.Find(Section::kNodeTree, clip_.target);
      clip_.targetKind = 2;
    }
    if (!target_)
      return r_.FailAt(at, "target '" + clip_.target + "' is not a skeleton or node tree built above in this recipe");
    bool frames = false;
    while (r_.Ok() && !r_.AtLineEnd() && r_.Peek() != "{") {
      const std::string opt = r_.Next().text;
      if (opt == "kind") {
        clip_.targetKind = static_cast<uint32_t>(r_.Number("target kind (0, 1 or 2)", 2));
      } else if (opt == "frames") {
        // This limit keeps key frames inside 16 bits, since Keys accepts no frame above the count.
        clip_.frameCount = static_cast<uint32_t>(r_.Number("frame count", 0xFFFE));
        frames = true;
      } else {
        return r_.Fail("unknown animation option '" + opt + "'");
      }
    }
    if (!r_.Ok()) return;
    if (!frames) {
      r_.Next();
      return r_.Fail("expected 'frames N' before '{'");
    }
    if (r_.Next().text != "{") return r_.Fail("expected '{'");
    for (;;) {
      if (!r_.SkipNewlines()) return r_.Fail("missing '}' of animation '" + clip_.name + "'");
      const std::string word = r_.Next().text;
      if (word == "}") break;
      if (word == "rotation" || word == "position") Channel(word == "rotation");
      else return r_.Fail("unknown animation statement '" + word + "' (rotation or position)");
      if (!r_.Ok()) return;
    }
    std::string error;
    if (!WriteAnimationChunk(body_, clip_, &error)) return r_.FailAt(named, error);
  }

 private:
  // The logical index (through the remap) of a node by name; -1 when it has none.
  int NodeIndex(const std::string& name) const {
    // With a remap, the index is the place in the remap that holds the node's number, not the
    // number itself: for nodes root, arm and remap 1 0, 'arm' is node 1, found at place 0, so 0 is
    // returned. A node the remap leaves out is passed over.
    for (size_t n = 0; n < target_->nodes.size(); ++n) {
      if (target_->nodes[n] != name) continue;
      if (target_->remap.empty()) return static_cast<int>(n);
      for (size_t i = 0; i < target_->remap.size(); ++i)
        if (target_->remap[i] == n) return static_cast<int>(i);
    }
    return -1;
  }

  // One value: an angle in degrees for rotations (as 16-bit angle units), a number
  // of render units for position vectors, a raw 16-bit number for position shorts.
  uint16_t Short(bool rotation) {
    if (rotation) return r_.Angle("angle");
    return static_cast<uint16_t>(r_.Number("value (0 to 65535)", 0xFFFF));
  }
  float Real(bool rotation) {
    const float v = r_.Float(rotation ? "angle" : "value");
    // A full turn is 65536 units, so 90 degrees become 16384. The result is rounded to a whole
    // unit but stays a float and is not wrapped: 450 degrees give 81920.
    return rotation ? static_cast<float>(std::nearbyint(static_cast<double>(v) * 65536.0 / 360.0)) : v;
  }

  // rotation|position JOINT KIND ..., then the keys on the lines below.
  void Channel(bool rotation) {
    ChannelRecord c;
    c.name = r_.Name("joint name");
    if (!r_.Ok()) return;
    const int index = NodeIndex(c.name);
    if (index < 0) return r_.Fail("'" + c.name + "' is not a joint of '" + clip_.target + "'");
    c.joint = static_cast<uint32_t>(index);
    const std::string kind = r_.Next().text;
    if (kind == "constant") {
      if (rotation) {
        c.kind = ChannelKind::kConstantShort;
        for (int k = 0; k < 3; ++k) c.shorts.push_back(r_.Angle("angle"));
      } else {
        c.kind = ChannelKind::kConstantFloat;
        c.vectors.push_back({r_.Float("value"), r_.Float("value"), r_.Float("value")});
      }
    } else {
      if (kind == "vector") c.kind = ChannelKind::kVector;
      else if (kind == "short") c.kind = ChannelKind::kShortVector;
      else if (kind == "packed") c.kind = ChannelKind::kPacked;
      else if (kind == "component") {
        c.kind = ChannelKind::kComponent;
        const std::string axis = r_.Next().text;
        if (axis == "x") c.component = 0;
        else if (axis == "y") c.component = 1;
        else if (axis == "z") c.component = 2;
        else return r_.Fail("bad component '" + axis + "' (x, y or z)");
      } else {
        return r_.Fail("unknown channel kind '" + kind + "' (vector, component, packed, short or constant)");
      }
      if (!r_.Ok()) return;
      if (c.kind == ChannelKind::kPacked && !rotation) return r_.Fail("packed channels hold angles (rotation only)");
      Keys(rotation, &c);
    }
    if (!r_.Ok()) return;
    (rotation ? clip_.rotations : clip_.positions).push_back(std::move(c));
  }

  // Fills lists that run beside c->frames: a key adds one frame and, by the channel's kind, one
  // vector, one short, three shorts or one packed value. For short vectors, key k therefore starts
  // at entry 3k of the shorts.
  void Keys(bool rotation, ChannelRecord* c) {
    if (!r_.AtLineEnd()) {
      const std::string extra = r_.Next().text;
      return r_.Fail("keys go on the lines below the channel, not '" + extra + "'");
    }
    for (;;) {
      // The word is only peeked at, so whatever ends the keys, another channel or '}', is still
      // there for Run to read.
      if (!r_.SkipNewlines() || !IsKey(r_.Peek())) break;
      const std::string key = r_.Next().text;
      // Nine digits fit any unsigned long, so stoul cannot throw. A longer key is cut here and
      // then refused by its size: '12345678901:' is read as 123456789 but has 12 characters.
      const unsigned long frame = std::stoul(key.substr(0, key.size() - 1).substr(0, 9));
      if (key.size() > 10 || frame >= 0xFFFF) return r_.Fail("key frame '" + key + "' past 65534");
      if (!c->frames.empty() && frame <= c->frames.back())
        return r_.Fail("key frame " + std::to_string(frame) + " does not follow " + std::to_string(c->frames.back()) +
                       " (keys rise strictly)");
      // The count itself is a legal key: a clip of 30 frames takes keys 0 to 30.
      if (frame > clip_.frameCount)
        return r_.Fail("key frame " + std::to_string(frame) + " past the clip's " + std::to_string(clip_.frameCount) +
                       " frames");
      c->frames.push_back(static_cast<uint16_t>(frame));
      switch (c->kind) {
        case ChannelKind::kVector: {
          std::array<float, 3> v;
          for (float& f : v) f = Real(rotation);
          c->vectors.push_back(v);
          break;
        }
        case ChannelKind::kComponent: c->shorts.push_back(Short(rotation)); break;
        case ChannelKind::kShortVector:
          for (int k = 0; k < 3; ++k) c->shorts.push_back(Short(rotation));
          break;
        case ChannelKind::kPacked: {
          // Separate variables fix the reading order; as arguments of PackAngles the three calls
          // could run in any order and swap the axes.
          const uint16_t x = Short(true), y = Short(true), z = Short(true);
          c->packed.push_back(PackAngles(x, y, z));
          break;
        }
        default: break;
      }
      if (!r_.Ok()) return;
      if (!r_.AtLineEnd()) {
        const std::string extra = r_.Next().text;
        return r_.Fail("unexpected '" + extra + "' after the key's values");
      }
    }
    if (c->frames.empty()) r_.Fail("channel '" + c->name + "' has no keys (lines such as '0: 0 0 0')");
  }

  RecipeReader& r_;
  ChunkWriter& body_;
  ObjectTable& objects_;
  AnimationRecord clip_;
  // Points into the object table, which may move its entries when an object is added, so it holds
  // only while this statement is being read.
  const RecipeObject* target_ = nullptr;
};

}  // namespace

// animation NAME target NAME [kind N] frames N { rotation|position JOINT KIND ... }
void AnimationStatement(RecipeReader& r, ChunkWriter& body, ObjectTable& objects) {
  AnimationReader reader(r, body, objects);
  reader.Run();
}

}  // namespace o3d::recipe
