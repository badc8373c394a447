// Texture flips, vertex animations, colour, texture-coordinate, visibility and
// group animations: their loaders (edge cases and refusals), their controllers,
// AdvanceFrameLooping, ownership of vertex frames, round trips, and a node tree
// animated by a group on the software driver.
#include "opal3d/value_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "o3d/recipe.h"
#include "opal3d/drawables.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "platform/error_box.h"

using namespace opal3d;

namespace {

// A strip of n positions with a colour palette (every vertex colour 0xFF000000 + i)
// and one texture coordinate per vertex.
o3d::MeshRecord Strip(const char* name, uint16_t n) {
  o3d::MeshRecord mesh;
  mesh.name = name;
  // Position, texture u and colour are all derived from the vertex index, so a test can tell an
  // untouched value from one an animation wrote.
  for (uint16_t i = 0; i < n; ++i) {
    mesh.positions.push_back({float(i), 0, 0});
    mesh.uv.push_back({float(i), 0});
    mesh.palette.push_back(0xFF000000u + i);
    mesh.colourIndices.push_back(i);
  }
  // The only polygon uses vertices 0 to 2, so n has to be at least 3. The other vertices exist
  // just to be animated.
  mesh.polygons = {{{{0, 0}, {1, 1}, {2, 2}}}};
  mesh.materials = {{"flat", {0}}};
  return mesh;
}

// Fixture that builds art in memory and loads it through the loaders under test. Error boxes are
// answered with OK and their text is collected, so a refusal or warning can be checked instead of
// stopping the run.
class ValueAnimationTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    previous_ = platform::SetErrorBoxHandler([](const std::string&, const std::string& text) {
      Boxes().push_back(text);
      return platform::ErrorBoxAnswer::kOk;
    });
    // The list outlives a single test, so texts left by an earlier one are dropped here.
    Boxes().clear();
  }
  void TearDown() override {
    platform::SetErrorBoxHandler(previous_);
    ArtTest::TearDown();
  }
  // Static because the handler lambda captures nothing and still has to reach the list.
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  // The material "flat", a strip geometry "strip" of 100 vertices, then the body.
  uint32_t Load(const std::function<void(o3d::ChunkWriter&)>& body) {
    // The body comes last, so its chunks can refer to "flat" and "strip" by name. A test may call
    // Load several times; meeting these two names again does not make the load fail.
    const auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
      o3d::MaterialRecord flat("flat");
      flat.colour = 0x808080;
      o3d::WriteMaterialChunk(w, flat);
      o3d::WriteGeometryChunk(w, Strip("strip", 100));
      body(w);
    });
    // The null pointer ends the list.
    tInventoryLoader* list[] = {&textures, &materials, &geometry, &nodeTrees, &flips, &vertex, &colours,
                                &texCoords, &visibility, &groups, nullptr};
    return LoadExact(bytes, list);
  }
  template <typename T>
  std::unique_ptr<T> Controller(const char* name) {
    // A missing animation fails the test by name and gives null, as does a controller that is not
    // a T. The caller owns the result.
    auto* a = Find<tAnimationBase>(INVANI, name);
    EXPECT_NE(a, nullptr) << name;
    return std::unique_ptr<T>(a ? dynamic_cast<T*>(a->NewController()) : nullptr);
  }

  tTextureLoader textures;
  tMaterialLoader materials;
  tGeometryLoader geometry;
  tNodeTreeLoader nodeTrees;
  tTextureFlipLoader flips;
  VertexAnimationLoader vertex;
  tColourAnimationLoader colours;
  tTexCoordAnimationLoader texCoords;
  tVisibilityAnimationLoader visibility;
  tAnimationGroupLoader groups;
  platform::ErrorBoxHandler previous_;
};

using TextureFlip = ValueAnimationTest;
using VertexAnimation = ValueAnimationTest;
using ColourAnimation = ValueAnimationTest;
using TexCoordAnimation = ValueAnimationTest;
using VisibilityAnimation = ValueAnimationTest;
using AnimationGroup = ValueAnimationTest;
using O3dDrawablesValues = ValueAnimationTest;

// In frame f vertex v lies at (f, v, 0), so x tells which frame is showing and y which vertex was
// read. The last bounds value, 40, is the sphere's radius.
o3d::VertexAnimationRecord Wave(const char* geometry, uint16_t vertices, int frames) {
  o3d::VertexAnimationRecord a;
  a.name = "wave";
  a.geometry = geometry;
  a.vertices = vertices;
  for (int f = 0; f < frames; ++f) {
    a.frames.emplace_back();
    for (uint16_t v = 0; v < vertices; ++v) a.frames.back().push_back({float(f), float(v), 0});
  }
  a.bounds = {{1, 2, 3, 40}};
  return a;
}

}  // namespace

TEST_F(TextureFlip, MissingTexturesLeaveEmptyFramesAndTheControllerShowsThem) {
  ASSERT_EQ(Load([](o3d::ChunkWriter& w) {
              // There is no picture "t2", although the flip below names it.
              for (const char* t : {"t0", "t1", "t3"}) o3d::WriteImageChunk(w, 0x3010, Picture(t, 2, 2));
              o3d::MaterialRecord m("shown");
              m.texture = "t0";
              o3d::WriteMaterialChunk(w, m);
              o3d::WriteTextureFlipChunk(w, {0x4008, "flip", "shown", {"t0", "t1", "t2", "t3"}});
              // "nomaterial" is not in the inventory. The load still succeeds and the animation
              // simply has no material to change.
              o3d::WriteTextureFlipChunk(w, {0x4006, "bare", "nomaterial", {"t0"}});
            }),
            kLoadHandled);
  auto* flip = Find<tTextureFlipAnimation>(INVANI, "flip");
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->GetTypeId(), 0x10007u);
  EXPECT_EQ(flip->GetFrameCount(), 4);
  EXPECT_EQ(flip->GetTexture(0), Find<tTexture>(INVTEX, "t0"));
  EXPECT_EQ(flip->GetTexture(1), Find<tTexture>(INVTEX, "t1"));
  // The missing texture keeps its slot as null, so "t3" stays at frame 3 instead of moving down to
  // 2.
  EXPECT_EQ(flip->GetTexture(2), nullptr);
  EXPECT_EQ(flip->GetTexture(3), Find<tTexture>(INVTEX, "t3"));
  EXPECT_EQ(flip->GetTexture(4), nullptr);
  auto controller = Controller<tTextureFlipController>("flip");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetTypeId(), 0x20008u);
  tMaterial* shown = Find<tMaterial>(INVMAT, "shown");
  controller->SetFrame(3);
  controller->Update();
  EXPECT_EQ(shown->GetTexture(), Find<tTexture>(INVTEX, "t3"));
  controller->SetFrame(4);  // past the frames: no texture
  controller->Update();
  EXPECT_EQ(shown->GetTexture(), nullptr);
  // Without a material the controller does nothing.
  auto bare = Controller<tTextureFlipController>("bare");
  EXPECT_EQ(bare->material, nullptr);
  bare->Update();
}

TEST_F(TextureFlip, AdvanceFrameLoopingWrapsAfterTheLastFrame) {
  // Neither the material nor the four textures exist. The frame count comes from the names alone,
  // which is all that looping needs.
  ASSERT_EQ(Load([](o3d::ChunkWriter& w) { o3d::WriteTextureFlipChunk(w, {0x4006, "four", "", {"a", "b", "c", "d"}}); }),
            kLoadHandled);
  auto c = Controller<tTextureFlipController>("four");
  c->tick = &AdvanceFrameLooping;
  std::vector<int> frames;
  for (int i = 0; i < 6; ++i) {
    // The frame is noted before the tick, so the list starts with 0 and the fifth entry shows the
    // wrap from 3 back to 0.
    frames.push_back(c->frame);
    c->Tick();
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  tTextureFlipController none;
  // Without a source there is no frame count to wrap at, so any frame goes to 0.
  none.frame = 7;
  AdvanceFrameLooping(&none);
  EXPECT_EQ(none.frame, 0);
  // 0x10002 cut to 16 bits is 2; the next frame is 3, which is still below the count of 4.
  none.frame = 0x10002;  // only the low 16 bits count
  none.source = Find<tAnimationBase>(INVANI, "four");
  AdvanceFrameLooping(&none);
  EXPECT_EQ(none.frame, 3);
}

TEST_F(VertexAnimation, FramesReplaceThePositionsAndAreFreedOnceWithTheAnimation) {
  ASSERT_EQ(Load([](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteVertexAnimationChunk(w, Wave("strip", 100, 2), &error)) << error;
            }),
            kLoadHandled);
  auto* wave = Find<tVertexAnimation>(INVANI, "wave");
  auto* strip = Find<tGeometry>(INVGEO, "strip");
  ASSERT_TRUE(wave && strip);
  EXPECT_EQ(wave->GetFrameCount(), 2);
  EXPECT_EQ(wave->GetFrame(2), nullptr);
  auto c = Controller<tVertexAnimationController>("wave");
  EXPECT_EQ(strip->GetBoundingSphere()[3], 40.0f);  // bound: the animation's sphere
  // The order covers a first frame, a change, the same frame twice and a way back to 0. The
  // outside frame 5 then has to leave frame 0 in place.
  for (int f : {0, 1, 1, 0, 5}) {  // 5 lies outside: the positions stay
    c->SetFrame(f);
    c->Update();
  }
  // The pointers are compared, not the values: the geometry shows the animation's own buffer and
  // no copy is made.
  EXPECT_EQ(strip->GetPositions(), wave->GetFrame(0));
  // The geometry must not count itself the owner of a borrowed frame, or the deletions below would
  // free that frame twice.
  EXPECT_FALSE(strip->OwnsPositions());
  // Three floats per vertex: 3 * 7 + 1 is the y of vertex 7, which Wave set to 7.
  EXPECT_EQ(strip->GetPositions()[3 * 7 + 1], 7.0f);
  // The geometry goes first, then the animation: each frees only its own.
  tIndexList* geo = g_Inventory.GetSection(INVGEO);
  // Remove takes the entry out of its section and hands it over, so the test deletes it. At this
  // point the geometry's positions still point into the animation's frame 0.
  delete geo->Remove(g_Inventory.FindIndex(INVGEO, strip->GetUid()));
  // The controller goes while its animation still exists but its geometry is already gone.
  c.reset();
  tIndexList* ani = g_Inventory.GetSection(INVANI);
  delete ani->Remove(g_Inventory.FindIndex(INVANI, wave->GetUid()));
}

TEST_F(VertexAnimation, FrameBlocksMustMatchTheGeometryExactly) {
  // 2 frames of 100 vertices: exactly 2 x 1200 bytes.
  auto raw = [](uint16_t vertices, size_t bytes) {
    // The chunk is put together by hand so that the size of the frame block can disagree with the
    // counts in front of it. One frame of 100 vertices is 100 * 3 floats * 4 bytes = 1200 bytes.
    return [=](o3d::ChunkWriter& w) {
      w.BeginChunk(0x400A);
      w.String("raw");
      w.String("strip");
      w.U16(vertices);
      w.U16(2);
      w.BeginChunk(0x400C);
      std::vector<uint8_t> data(bytes, 0);
      w.Bytes(data.data(), data.size());
      w.EndChunk();
      w.EndChunk();
    };
  };
  EXPECT_EQ(Load(raw(100, 2400)), kLoadHandled);
  EXPECT_NE(Find<tVertexAnimation>(INVANI, "raw")->GetFrame(1), nullptr);
  // Removes the animation loaded above, so the refused loads start without a "raw" in the section.
  g_Inventory.ClearSection(INVANI);
  EXPECT_EQ(Load(raw(100, 2401)), kLoadError);
  EXPECT_EQ(Load(raw(100, 2399)), kLoadError);
  // 2 * 99 * 12 = 2376 bytes agrees with the chunk's own counts, so only the comparison with the
  // strip's 100 vertices can refuse it.
  EXPECT_EQ(Load(raw(99, 2376)), kLoadError);  // not the geometry's vertex count
  EXPECT_EQ(Load([](o3d::ChunkWriter& w) {
              w.BeginChunk(0x400A);
              w.String("neg");
              w.String("strip");
              w.U16(100);
              // 0xFFFF is -1 when read as a signed 16-bit count. No frame block follows, so the
              // count itself has to lead to the refusal.
              w.U16(0xFFFF);
              w.EndChunk();
            }),
            kLoadError);
  // A missing geometry shows the box; after OK the load goes on without one.
  Boxes().clear();
  EXPECT_EQ(Load([](o3d::ChunkWriter& w) {
              std::string error;
              auto a = Wave("nowhere", 3, 1);
              a.name = "lost";
              ASSERT_TRUE(o3d::WriteVertexAnimationChunk(w, a, &error));
            }),
            kLoadHandled);
  ASSERT_EQ(Boxes().size(), 1u);
  // The geometry's name is appended straight after the message, with no space between.
  EXPECT_EQ(Boxes()[0], "Cannot find the vertex animation geometry in the inventory.nowhere");
  auto* lost = Find<tVertexAnimation>(INVANI, "lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->geometry, nullptr);
  std::unique_ptr<tController> c(lost->NewController());
  c->Update();  // no geometry: nothing
}

TEST_F(ColourAnimation, BlocksWriteFromTheirFirstColourAndOnlyWhenTheyFit) {
  ASSERT_EQ(Load([](o3d::ChunkWriter& w) {
              std::string error;
              // Two frames of two colours each, starting at colour 1. The next record has two
              // frames of one texture coordinate each, also starting at 1, but the two kinds count
              // differently: colours from 1, coordinates from 0.
              ASSERT_TRUE(o3d::WriteColourAnimationChunk(w, {"glow", "strip", 1, {{1, 2}, {3, 4}}}, &error));
              ASSERT_TRUE(o3d::WriteTexCoordAnimationChunk(w, {"slide", "strip", 1, {{{5, 6}}, {{7, 8}}}}, &error));
            }),
            kLoadHandled);
  auto* strip = Find<tGeometry>(INVGEO, "strip");
  auto glow = Controller<tColourAnimationController>("glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(strip->GetColours()[0], 0xFF000000u);  // made and rewound: nothing written yet
  glow->SetFrame(1);
  glow->Update();
  EXPECT_EQ(strip->GetColours()[0], 3u);  // first colour 1 is the geometry's colour 0
  EXPECT_EQ(strip->GetColours()[1], 4u);
  EXPECT_EQ(strip->GetColours()[2], 0xFF000002u);
  // Rewinding a single controller writes no colours; the value of frame 1 stays until the next
  // Update. A group behaves differently and applies its first frame at once.
  glow->Rewind();
  EXPECT_EQ(strip->GetColours()[0], 3u);
  // One before the first frame, one past the last, and far outside. The 3 written by frame 1 has
  // to survive each of them.
  for (int f : {-1, 2, 1000}) {  // outside the frames: nothing
    glow->SetFrame(f);
    glow->Update();
    EXPECT_EQ(strip->GetColours()[0], 3u) << f;
  }
  auto slide = Controller<tTexCoordAnimationController>("slide");
  slide->SetFrame(1);
  slide->Update();
  // Two floats per coordinate, so entries 2 and 3 are the u and v of coordinate 1, and entry 0
  // belongs to the untouched coordinate 0.
  EXPECT_EQ(strip->GetTexCoords()[2], 7.0f);  // first coordinate 1 is coordinate 1
  EXPECT_EQ(strip->GetTexCoords()[3], 8.0f);
  EXPECT_EQ(strip->GetTexCoords()[0], 0.0f);
  // The player visuals may remove a geometry's colours: updates then write nothing.
  strip->SetColours(nullptr, 0);
  glow->SetFrame(0);
  glow->Update();
  EXPECT_EQ(strip->GetColours(), nullptr);
}

TEST_F(VisibilityAnimation, TracksSwitchTheDrawBitFrameByFrame) {
  o3d::NodeTreeRecord tree{"tree", {{"a", "strip", 0x40000, {}, {}}, {"b", "strip", 0x40000, {}, {}}}};
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, tree, &error));
              // Frame 31 is the highest bit of a 32-bit track word, the place where a shift or
              // sign mistake would show. The unknown node "missing" stands between two good ones
              // to prove that the entries after it still work.
              o3d::VisibilityAnimationRecord v{"blink", "tree", 32, {{"a", {0, 2}}, {"missing", {1}}, {"b", {31}}}};
              ASSERT_TRUE(o3d::WriteVisibilityAnimationChunk(w, v, &error)) << error;
            }),
            kLoadHandled);
  auto* blink = Find<tVisibilityAnimation>(INVANI, "blink");
  ASSERT_NE(blink, nullptr);
  EXPECT_EQ(blink->GetTypeId(), 0x10004u);
  ASSERT_EQ(blink->GetEntries().size(), 3u);
  EXPECT_EQ(blink->GetEntries()[1].node, nullptr);  // skipped at every update
  auto c = Controller<tVisibilityController>("blink");
  tTreeNode* nodes = Find<tNodeTree>(INVETR, "tree")->GetNodes();
  std::string a, b;
  for (int f = 0; f < 32; ++f) {
    c->SetFrame(f);
    c->Update();
    // The bit has to be cleared as well as set: "a" is visible at frame 0, hidden at 1 and visible
    // again at 2.
    a += nodes[0].flags & kNodeVisible ? '1' : '0';
    b += nodes[1].flags & kNodeVisible ? '1' : '0';
  }
  EXPECT_EQ(a, "10100000000000000000000000000000");  // track word 0x00000005
  EXPECT_EQ(b, "00000000000000000000000000000001");
  // 32 is the first frame outside the track. Node "b" was switched on at frame 31 and so has to
  // stay on.
  c->SetFrame(32);  // outside: unchanged
  c->Update();
  EXPECT_TRUE(nodes[1].flags & kNodeVisible);
}

TEST_F(AnimationGroup, MembersLoopOrHoldAtTheirSpeed) {
  ASSERT_EQ(Load([](o3d::ChunkWriter& w) {
              std::string error;
              std::vector<std::vector<uint32_t>> frames;
              // Frame f writes the value f into the strip's first colour, so reading that colour
              // back tells which frame a member played.
              for (uint32_t f = 0; f < 10; ++f) frames.push_back({f});
              ASSERT_TRUE(o3d::WriteColourAnimationChunk(w, {"ten", "strip", 1, frames}, &error));
              // An animation without frames, looped in the group below: wrapping must not divide
              // by its count of 0.
              ASSERT_TRUE(o3d::WriteColourAnimationChunk(w, {"empty", "strip", 2, {}}, &error));
              // Each member gives a name, 1 to loop or 0 to hold at the end, and a right shift
              // that slows the group's frame down: a shift of 1 plays at half speed.
              o3d::WriteAnimationGroupChunk(w, {"loop", 40, {{"ten", 1, 1}, {"gone", 1, 0}, {"empty", 1, 0}}});
              o3d::WriteAnimationGroupChunk(w, {"hold", 40, {{"ten", 0, 1}}});
              // Both members write the same colour, so the value left is that of the second one.
              // The shifts -3 and 99 lie on either side of the permitted range.
              o3d::WriteAnimationGroupChunk(w, {"shifty", 40, {{"ten", 1, -3}, {"ten", 1, 99}}});
            }),
            kLoadHandled);
  auto* strip = Find<tGeometry>(INVGEO, "strip");
  auto* loop = Find<tAnimationGroup>(INVANI, "loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetTypeId(), 0x10001u);
  EXPECT_EQ(loop->GetMember(1)->controller, nullptr);  // not in INVANI
  EXPECT_EQ(loop->GetMember(0)->controller->GetUid(), NameToUid("ten"));
  auto c = Controller<tAnimationGroupController>("loop");
  EXPECT_EQ(c->GetTypeId(), 0x20001u);
  EXPECT_EQ(strip->GetColours()[0], 0u);  // rewinding a group applies frame 0 at once
  c->SetFrame(25);
  c->Update();
  EXPECT_EQ(strip->GetColours()[0], 2u);  // 25 >> 1 = 12, 12 mod 10 = 2
  auto hold = Controller<tAnimationGroupController>("hold");
  hold->SetFrame(25);
  hold->Update();
  // 25 >> 1 is 12, past the last of the ten frames, so the member stays on frame 9.
  EXPECT_EQ(strip->GetColours()[0], 9u);  // held on the last frame
  // Shifts are kept within 0 to 15.
  auto shifty = Controller<tAnimationGroupController>("shifty");
  shifty->SetFrame(7);
  shifty->Update();
  EXPECT_EQ(strip->GetColours()[0], 0u);  // 7 >> 15 on the second member, after 7 >> 0
}

TEST_F(O3dDrawablesValues, MalformedChunksAreRefused) {
  // The number of words written is separate from the frame and per-frame counts, so a case can
  // claim more data than the sub-chunk holds.
  auto colour = [](uint32_t first, uint32_t frames, uint32_t perFrame, size_t words) {
    return [=](o3d::ChunkWriter& w) {
      w.BeginChunk(0x4040);
      w.String("bad");
      w.String("strip");
      w.U32(0);
      w.U32(first);
      w.BeginChunk(0x4041);
      w.U32(frames);
      w.U32(perFrame);
      for (size_t i = 0; i < words; ++i) w.U32(0);
      w.EndChunk();
      w.EndChunk();
    };
  };
  // An entry takes two words, the second being where its track starts, counted in words from the
  // start of the block. In {1, 2, 5} the offset 2 reaches the third word, and 32 frames fit in
  // that one word.
  auto visibility = [](uint16_t entries, std::vector<uint32_t> words) {
    return [=](o3d::ChunkWriter& w) {
      w.BeginChunk(0x4020);
      w.String("bad");
      w.String("tree");
      w.U16(32);
      w.U16(entries);
      w.BeginChunk(0x4021);
      for (uint32_t x : words) w.U32(x);
      w.EndChunk();
      w.EndChunk();
    };
  };
  // First colour 100 with one colour per frame is exactly the last colour of the strip, so the
  // limit itself is still accepted.
  EXPECT_EQ(Load(colour(100, 1, 1, 1)), kLoadHandled);  // the sound twins
  EXPECT_EQ(Load(visibility(1, {1, 2, 5})), kLoadHandled);
  struct Case {
    const char* what;
    std::function<void(o3d::ChunkWriter&)> body;
  };
  // Each case departs slightly from a sound form. Two colours from 100 would need a colour 101; 2
  // * 2 values are claimed but 3 written; 0x80000000 squared is 2^62, which becomes 0 in 32 bits
  // and would look harmless; 0xFFFFFFFF plus one word also wraps to 0.
  const Case cases[] = {
      {"first colour 0", colour(0, 1, 1, 1)},
      {"a block past the geometry's colours", colour(100, 1, 2, 2)},
      {"values past the sub-chunk", colour(1, 2, 2, 3)},
      {"counts whose product overflows", colour(1, 0x80000000, 0x80000000, 1)},
      {"more entries than the block holds", visibility(2, {1, 2, 5})},
      {"a track past the block", visibility(1, {1, 3, 5})},
      {"a huge track offset", visibility(1, {1, 0xFFFFFFFF, 5})},
      {"a texture flip naming more textures than bytes", [](o3d::ChunkWriter& w) {
         w.BeginChunk(0x4006);
         w.String("bad");
         w.String("");
         w.U16(500);
         w.EndChunk();
       }},
      {"a group with more members than bytes", [](o3d::ChunkWriter& w) {
         w.BeginChunk(0x4007);
         w.String("bad");
         w.U16(1);
         w.U16(300);
         w.EndChunk();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.body), kLoadError);
  }
}

TEST_F(O3dDrawablesValues, WrittenRecordsRebuildFromTheirRecipes) {
  // These bytes are only dumped and rebuilt, never loaded, so names such as "g" and "tree" need no
  // object behind them.
  const auto bytes = ArtFile([](o3d::ChunkWriter& w) {
    std::string error;
    o3d::WriteTextureFlipChunk(w, {0x4008, "flip", "m", {"a", "b"}});
    ASSERT_TRUE(o3d::WriteVertexAnimationChunk(w, Wave("g", 2, 2), &error));
    ASSERT_TRUE(o3d::WriteColourAnimationChunk(w, {"c", "g", 3, {{1, 2}}}, &error));
    ASSERT_TRUE(o3d::WriteTexCoordAnimationChunk(w, {"t", "g", 0, {{{1, 2}}}}, &error));
    // 40 frames need two track words; frame 39 is bit 7 of the second, so the round trip covers
    // more than one word.
    ASSERT_TRUE(o3d::WriteVisibilityAnimationChunk(w, {"v", "tree", 40, {{"a", {0, 39}}}}, &error));
    o3d::WriteAnimationGroupChunk(w, {"grp", 9, {{"c", 0, 2}}});
  });
  std::vector<uint8_t> rebuilt;
  std::string error;
  ASSERT_TRUE(o3d::BuildRecipe(o3d::DumpRecipe(bytes), ".", &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, bytes);
  const std::string tree = o3d::DumpTree(bytes);
  for (const char* kind : {"texture_flip_2", "vertex_frames", "colour_frames", "texcoord_frames",
                           "visibility_tracks", "animation_group"})
    EXPECT_NE(tree.find(kind), std::string::npos) << kind;
}

// Plays a group through the whole path from loaders to pixels. Each pass draws the tree, samples
// one pixel per quad from the front surface and then ticks the player, so every entry describes
// the frame shown before the tick.
TEST(AnimationGroupDraw, GroupPlaysVisibilityAndColourOnANodeTreeOnTheSoftwareDriver) {
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{64, 48, 16, 1, 2, 3, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  InitInventory();
  // Three quads at z = 2: left (vertex colours), middle and right (grey).
  auto quad = [](const char* name, float x0, float x1, const char* material, bool coloured) {
    o3d::MeshRecord m;
    m.name = name;
    m.positions = {{x0, -0.5f, 2}, {x1, -0.5f, 2}, {x1, 0.5f, 2}, {x0, 0.5f, 2}};
    m.polygons = {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}};
    m.materials = {{material, {0}}};
    if (coloured) {
      // The single palette entry is shared by the four vertices, yet "tint" writes four colours:
      // the loaded geometry holds one colour per vertex.
      m.palette = {0xFFFFFFFF};
      m.colourIndices = {0, 0, 0, 0};
    }
    return m;
  };
  const auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    o3d::MaterialRecord grey("grey"), vertex("vertex", 0x10);
    grey.colour = 0xC0C0C0;
    vertex.colour = 0xC0C0C0;
    o3d::WriteMaterialChunk(w, grey);
    o3d::WriteMaterialChunk(w, vertex);
    o3d::WriteGeometryChunk(w, quad("left", -1.6f, -0.6f, "vertex", true));
    o3d::WriteGeometryChunk(w, quad("mid", -0.5f, 0.5f, "grey", false));
    o3d::WriteGeometryChunk(w, quad("right", 0.6f, 1.6f, "grey", false));
    std::string error;
    o3d::NodeTreeRecord tree{"row", {{"l", "left", 0x40000, {}, {}}, {"m", "mid", 0x40000, {}, {}},
                                     {"r", "right", 0x40000, {}, {}}}};
    ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, tree, &error));
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    ASSERT_TRUE(o3d::WriteColourAnimationChunk(
        w, {"tint", "left", 1, {{red, red, red, red}, {blue, blue, blue, blue}}}, &error));
    ASSERT_TRUE(o3d::WriteVisibilityAnimationChunk(w, {"blink", "row", 4, {{"m", {0, 2}}}}, &error));
    // The group has 4 frames and "tint" only 2, so its loop gives red, blue, red, blue, while
    // "blink" shows the middle quad at frames 0 and 2.
    o3d::WriteAnimationGroupChunk(w, {"show", 4, {{"tint", 1, 0}, {"blink", 1, 0}}});
  });
  tMaterialLoader materials;
  tGeometryLoader geometry;
  tNodeTreeLoader trees;
  tColourAnimationLoader colours;
  tVisibilityAnimationLoader visibility;
  tAnimationGroupLoader groups;
  tInventoryLoader* list[] = {&materials, &geometry, &trees, &colours, &visibility, &groups, nullptr};
  ASSERT_EQ(LoadExact(bytes, list), kLoadHandled);
  auto* row = static_cast<tNodeTree*>(g_Inventory.Find(INVETR, NameToUid("row")));
  auto* show = static_cast<tAnimationGroup*>(g_Inventory.Find(INVANI, NameToUid("show")));
  ASSERT_TRUE(row && show);
  // Making the controller rewinds the group, which applies frame 0; the first picture is therefore
  // red before any tick.
  std::unique_ptr<tFrameController> player(static_cast<tFrameController*>(show->NewController()));
  player->tick = &AdvanceFrameLooping;

  OddiRenderContext* rc = GetRenderContext();
  rc->SetFieldOfView(2.0f, 2.0f);
  rc->SetNearPlane(0.5f);
  rc->SetFarPlane(100.0f);
  rc->SetViewport(0, 0, 1, 1);
  // With culling off, the winding of the quads cannot decide whether they appear.
  rc->SetCullMode(kOddiCullNone);
  rc->EnableState(kOddiStateClears, 1);
  std::vector<std::string> seen;
  for (int tick = 0; tick < 5; ++tick) {
    Matrix identity;
    MatrixIdentity(&identity);
    LoadMatrix(identity);
    BeginFrame();
    GetRenderContext()->BeginScene();
    row->Draw();
    GetRenderContext()->EndScene();
    EndFrame(1);
    OddiSurface* surface = GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    auto* pixels = static_cast<const uint8_t*>(surface->Lock());
    // Rows are found by the surface's pitch, which may be larger than 64 * 2 bytes. The pointer is
    // valid only while the surface is locked, so all samples are taken before Unlock.
    auto at = [&](int x, int y) {
      uint16_t p;
      std::memcpy(&p, pixels + y * desc.pitch + x * 2, 2);
      return p;
    };
    const uint16_t left = at(12, 24), mid = at(32, 24), right = at(52, 24);
    surface->Unlock();
    std::string s = std::to_string(player->frame) + ":";
    // A pixel has red in bits 11 to 15 and blue in bits 0 to 4, each from 0 to 31. The limits 24
    // and 3 leave room for rounding; the grey 0xC0 gives about 24, well above the 16 asked for
    // below.
    s += (left >> 11) >= 24 && (left & 0x1F) <= 3 ? "red" : (left & 0x1F) >= 24 && (left >> 11) <= 3 ? "blue" : "?";
    s += (mid >> 11) >= 16 ? " mid" : " -";
    s += (right >> 11) >= 16 ? " right" : " -";
    seen.push_back(s);
    player->Tick();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0:red mid right", "1:blue - right", "2:red mid right",
                                            "3:blue - right", "0:red mid right"}));
  // The player points into the loaded objects, so it goes before the inventory sections, and those
  // go before the driver.
  player.reset();
  g_Inventory.RemoveDynamicSections();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}
