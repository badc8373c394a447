// Draw lists and node trees: their loaders (missing geometry, matrices, callback
// bits, refusals), drawing against the recorder's log, the render-state depth,
// skeletal animation of a node tree, clones and round trips.
#include "opal3d/drawables.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "o3d/recipe.h"
#include "opal3d/animation.h"
#include "opal3d/render_state.h"

using namespace opal3d;

namespace {

// A one-triangle geometry "tri" on a material.
void WriteTriangle(o3d::ChunkWriter& w) {
  o3d::MaterialRecord m("flat");
  m.colour = 0x808080;
  o3d::WriteMaterialChunk(w, m);
  o3d::MeshRecord mesh;
  mesh.name = "tri";
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // A corner is a position index and a uv index. The mesh has no uv table, so the uv index stays
  // 0.
  mesh.polygons = {{{{0, 0}, {1, 0}, {2, 0}}}};
  mesh.materials = {{"flat", {0}}};
  o3d::WriteGeometryChunk(w, mesh);
}

// Twelve floats: the nine of an identity rotation, then the translation in elements 9 to 11.
std::array<float, 12> Translation(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

class DrawablesTest : public ArtTest {
 protected:
  // Puts the triangle ahead of the tested chunks, so that "tri" is already in the inventory when a
  // list or tree naming it is loaded. Returns the load result, which lets the same helper serve
  // the refusal tests.
  uint32_t Load(const std::function<void(o3d::ChunkWriter&)>& body) {
    const auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
      WriteTriangle(w);
      body(w);
    });
    return LoadExact(bytes, DefaultLoaderList());
  }
  // The translation of the world matrix in force at each draw, as "x y z".
  std::vector<std::string> DrawnAt() {
    // Replays the log in order, remembering the last world matrix set and noting it at a draw. A
    // draw logged before any SetWorldMatrix is reported as "identity".
    std::vector<std::string> out;
    std::string world = "identity";
    for (const std::string& line : rec().Lines()) {
      if (line.rfind("Context.SetWorldMatrix", 0) == 0) {
        std::istringstream in(line);
        std::string word;
        std::vector<std::string> words;
        while (in >> word) words.push_back(word);
        // Word 0 is the call name and words 1 to 12 are the matrix, so matrix elements 9 to 11,
        // the translation, are words 10 to 12.
        world = words[10] + " " + words[11] + " " + words[12];
      } else if (line.rfind("Context.DrawPrimitives", 0) == 0) {
        out.push_back(world);
      }
    }
    return out;
  }
};

using DrawList = DrawablesTest;
using NodeTree = DrawablesTest;
using O3dDrawables = DrawablesTest;

}  // namespace

TEST_F(DrawList, EntriesDrawUnderTheirMatricesAndTheStackIsRestored) {
  // The top byte of the flags selects the steps: 0x01 multiply, 0x02 push, 0x04 pop, 0x08 draw,
  // 0x10 callback. So 0x0B is multiply, push and draw, and the hidden entry's 0x1B is the same
  // with the callback bit added.
  o3d::DrawListRecord list{"list", {}};
  list.entries.push_back({"first", "tri", 0x0B000000, Translation(5, 6, 7)});  // multiply, push, draw
  // This matrix is stored but not applied, since the multiply bit is clear. The pop comes after
  // the entry's own draw, which is why it is still drawn at 5 6 7.
  list.entries.push_back({"second", "tri", 0x0C000000, Translation(50, 0, 0)});  // pop, draw
  list.entries.push_back({"hidden", "missing", 0x1B000000, Translation(1, 1, 1)});
  // The last entry may leave its matrix out, and it is then loaded as the identity.
  list.entries.push_back({"last", "tri", 0x08000000, std::nullopt});
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteDrawListChunk(w, list, &error)) << error;
            }),
            kLoadHandled);
  auto* loaded = Find<tDrawList>(INVMTR, "list");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetEntryCount(), 4u);
  // A missing geometry clears the draw bit and keeps the others; the callback bit
  // never survives loading.
  EXPECT_EQ(loaded->GetEntry(2)->flags, 0x03000000u);
  EXPECT_EQ(loaded->GetEntry(2)->drawable, nullptr);
  EXPECT_EQ(loaded->GetEntry(0)->uid, NameToUid("first"));
  Matrix identity;
  MatrixIdentity(&identity);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(loaded->GetEntry(3)->matrix[k], identity[k]) << k;
  EXPECT_EQ(loaded->GetEntry(1)->matrix[9], 50.0f);

  const int depth = GetMatrixIndex();
  rec().ClearLog();
  loaded->Draw();
  // The second entry draws under the first one's matrix; the third pushes and
  // multiplies without popping (the list restores that); the last draws at the top.
  EXPECT_EQ(DrawnAt(), (std::vector<std::string>{"5.0000 6.0000 7.0000", "5.0000 6.0000 7.0000",
                                                 "1.0000 1.0000 1.0000"}));
  EXPECT_EQ(GetMatrixIndex(), depth);
  // Depth alone would not show a matrix changed in place, so the top translation is checked to be
  // zero again as well.
  EXPECT_EQ(GetTopMatrix()->m[9], 0.0f);
}

TEST_F(DrawList, CallbacksRunOnlyWhenAnOwnerSetsThem) {
  o3d::DrawListRecord list{"calls", {{"a", "tri", 0x10000000, Translation(0, 0, 0)}, {"b", "tri", 0, std::nullopt}}};
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteDrawListChunk(w, list, &error)) << error;
            }),
            kLoadHandled);
  auto* loaded = Find<tDrawList>(INVMTR, "calls");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetEntry(0)->flags & kEntryCallback, 0u);
  loaded->Draw();  // nothing to call
  static int calls = 0;
  // The static keeps its value if the test is repeated in one process, so it is reset by hand.
  calls = 0;
  tDrawListEntry* b = loaded->GetEntry(1);
  // Captures nothing: calls is static and can be used without a capture. The index passed is the
  // entry's place in the list, so one run for entry 1 raises calls from 0 to 1.
  b->callback = [](tDrawListEntry*, int index) { calls += index; };
  loaded->Draw();
  EXPECT_EQ(calls, 0);  // the bit is clear
  // Both halves are needed: the pointer set above had no effect until this bit was set, and
  // loading always leaves the bit clear.
  b->flags |= kEntryCallback;
  loaded->Draw();
  EXPECT_EQ(calls, 1);
}

TEST_F(NodeTree, NodesTransformDrawAndKeepTheDepth) {
  // Node flags sit in the third byte: 0x01 push, 0x02 pop, 0x04 draw, 0x08 callback, and 0x10 and
  // 0x20 for the transform. The moved node's 0x34 has both transform bits and draw; the half
  // node's 0x16 has bit 20, draw and pop, so its position 9 9 9 must not show up in a draw.
  o3d::NodeTreeRecord tree{"tree", {}};
  tree.nodes.push_back({"root", "", 0x00010000, {}, {}});                       // push
  tree.nodes.push_back({"moved", "tri", 0x00340000, {0, 0, 0}, {1, 2, 3}});     // transform, draw
  tree.nodes.push_back({"half", "tri", 0x00160000 | 0x80000, {}, {9, 9, 9}});  // bit 20 only, pop; callback bit
  tree.nodes.push_back({"ghost", "missing", 0x00040000, {}, {}});
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, tree, &error)) << error;
            }),
            kLoadHandled);
  auto* loaded = Find<tNodeTree>(INVETR, "tree");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetRemapCount(), 4u);
  // The remap starts as the identity with one slot per node, so slot i holds i.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(loaded->GetRemap()[i], i);
  EXPECT_EQ(loaded->GetNode(1), &loaded->GetNodes()[1]);
  EXPECT_EQ(loaded->GetNodes()[2].flags, 0x00160000u);  // callback bit cleared
  EXPECT_EQ(loaded->GetNodes()[3].flags, 0u);           // nothing to draw
  EXPECT_EQ(loaded->GetNodes()[1].position[2], 3.0f);
  EXPECT_EQ(loaded->IndexOfUid(NameToUid("half")), 2);

  const int depth = GetMatrixIndex();
  rec().ClearLog();
  // The root pushes, "moved" applies 1 2 3 and draws, and "half" draws under that same matrix
  // before its pop takes it away. The push and the pop cancel, so this tree is balanced.
  loaded->Draw();
  // The node with bit 20 alone draws under its parent's transform, not its own.
  EXPECT_EQ(DrawnAt(), (std::vector<std::string>{"1.0000 2.0000 3.0000", "1.0000 2.0000 3.0000"}));
  EXPECT_EQ(GetMatrixIndex(), depth);

  // Clones copy the nodes and share the drawables.
  std::unique_ptr<tNodeTree> clone(loaded->Clone());
  EXPECT_EQ(clone->GetUid(), loaded->GetUid());
  // The write to the clone must not reach the original, whose x stays 1. The drawable is compared
  // by pointer, since it is shared and not copied.
  clone->GetNodes()[1].position[0] = 40;
  EXPECT_EQ(loaded->GetNodes()[1].position[0], 1.0f);
  EXPECT_EQ(clone->GetNodes()[1].drawable, loaded->GetNodes()[1].drawable);
}

TEST_F(NodeTree, UnbalancedTreesAndListsLeaveTheDepthAsTheyFoundIt) {
  platform::LogCapture log;
  // Two pushes without a pop, then two pops without a push, then a list with a lone pop: the stack
  // would drift in both directions if drawing did not restore the depth.
  o3d::NodeTreeRecord pushes{"pushes", {{"a", "", 0x10000, {}, {}}, {"b", "", 0x10000, {}, {}}}};
  o3d::NodeTreeRecord pops{"pops", {{"a", "", 0x20000, {}, {}}, {"b", "", 0x20000, {}, {}}}};
  o3d::DrawListRecord listPops{"listpops", {{"a", "", 0x04000000, std::nullopt}}};
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, pushes, &error));
              ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, pops, &error));
              ASSERT_TRUE(o3d::WriteDrawListChunk(w, listPops, &error));
            }),
            kLoadHandled);
  // Drawing starts one level up, while "pops" asks for two levels, so it reaches for more than
  // what was pushed here.
  PushMatrix();
  const int depth = GetMatrixIndex();
  Find<tNodeTree>(INVETR, "pushes")->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  Find<tNodeTree>(INVETR, "pops")->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  Find<tDrawList>(INVMTR, "listpops")->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  PopMatrix();
  const std::string text = log.Text();
  EXPECT_NE(text.find("Opal3D warning: unbalanced node tree 'pushes'"), std::string::npos) << text;
  EXPECT_NE(text.find("Opal3D warning: unbalanced node tree 'pops'"), std::string::npos) << text;
  EXPECT_NE(text.find("Opal3D warning: unbalanced draw list 'listpops'"), std::string::npos) << text;
}

TEST_F(NodeTree, SkeletalAnimationOfKindZeroPosesATreeInInvetr) {
  // The rounding mode is state of the thread and outlasts the test body, so it is saved here and
  // put back at the end.
  const int rounding = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  o3d::NodeTreeRecord tree{"rig", {{"base", "", 0x10000, {}, {}}, {"arm", "tri", 0x340000, {}, {0, 0, 0}},
                                   {"end", "", 0x20000, {}, {}}}};
  o3d::AnimationRecord clip;
  clip.name = "wave";
  clip.target = "rig";
  // Kind 0 makes the clip look for its target among the node trees in INVETR, which the check on
  // GetTarget confirms.
  clip.targetKind = 0;
  clip.frameCount = 2;
  o3d::ChannelRecord move;
  move.name = "arm";
  // The joint is the index of the node in the tree: 0 is "base", 1 is "arm". The two key frames
  // pair up with the two vectors below by position.
  move.joint = 1;
  move.kind = o3d::ChannelKind::kVector;
  move.frames = {0, 1};
  move.vectors = {{1, 0, 0}, {3, 4, 0}};
  clip.positions = {move};
  ASSERT_EQ(Load([&](o3d::ChunkWriter& w) {
              std::string error;
              ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, tree, &error));
              ASSERT_TRUE(o3d::WriteAnimationChunk(w, clip, &error)) << error;
            }),
            kLoadHandled);
  auto* rig = Find<tNodeTree>(INVETR, "rig");
  std::unique_ptr<tController> controller(Find<tAnimation>(INVANI, "wave")->NewController());
  // static_cast checks nothing at run time, so this relies on a clip with joint channels yielding
  // a pose controller.
  auto* pose = static_cast<tPoseController*>(controller.get());
  ASSERT_EQ(pose->GetTarget(), rig);
  std::vector<std::string> drawn;
  for (int frame = 0; frame < 2; ++frame) {
    pose->SetFrame(frame);
    // Update writes the pose of the chosen frame into the tree's nodes, so it has to come between
    // SetFrame and Draw.
    pose->Update();
    // Without this the second pass would also see the first frame's draw. Only "arm" has a
    // drawable, so exactly one position is expected per frame.
    rec().ClearLog();
    rig->Draw();
    const auto at = DrawnAt();
    ASSERT_EQ(at.size(), 1u);
    drawn.push_back(at[0]);
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"1.0000 0.0000 0.0000", "3.0000 4.0000 0.0000"}));
  std::fesetround(rounding);
}

TEST_F(O3dDrawables, MalformedListsAndTreesAreRefused) {
  auto raw = [](uint16_t id, int16_t count, const std::function<void(o3d::ChunkWriter&)>& body) {
    // Captures by value, because the returned function is called after raw has returned and its
    // parameters are gone.
    return [=](o3d::ChunkWriter& w) {
      w.BeginChunk(id);
      w.String("bad");
      // The count is written as given, whatever the body holds, so it can disagree with the chunks
      // that follow. A count of -1 goes out as 0xFFFF.
      w.U16(static_cast<uint16_t>(count));
      body(w);
      w.EndChunk();
    };
  };
  auto entry = [](o3d::ChunkWriter& w) {
    w.BeginChunk(0x4101);
    w.String("e");
    w.String("tri");
    w.U32(0x08000000);
    w.EndChunk();
  };
  auto node = [](o3d::ChunkWriter& w) {
    w.BeginChunk(0x4141);
    w.String("n");
    w.String("tri");
    w.U32(0x40000);
    for (int i = 0; i < 3; ++i) w.U16(0);
    for (int i = 0; i < 3; ++i) w.F32(0);
    w.EndChunk();
  };
  // The id is a parameter so that a well-formed body can also be written under a header the list
  // loader does not expect.
  auto matrix = [](o3d::ChunkWriter& w, uint16_t id) {
    w.BeginChunk(id);
    for (int i = 0; i < 12; ++i) w.F32(1);
    w.EndChunk();
  };
  // The same helpers must load when the counts are right; otherwise the refusals below could come
  // from a mistake in the helpers.
  EXPECT_EQ(Load(raw(0x4100, 2, [&](o3d::ChunkWriter& w) {
              entry(w);
              matrix(w, 0x2000);
              entry(w);
            })),
            kLoadHandled);  // the sound twin
  EXPECT_EQ(Load(raw(0x4140, 1, node)), kLoadHandled);
  struct Case {
    const char* what;
    std::function<void(o3d::ChunkWriter&)> body;
  };
  const Case cases[] = {
      {"a negative entry count", raw(0x4100, -1, entry)},
      {"more entries than bytes", raw(0x4100, 3, entry)},
      {"a header other than a matrix after an entry", raw(0x4100, 2,
                                                          [&](o3d::ChunkWriter& w) {
                                                            entry(w);
                                                            matrix(w, 0x2001);
                                                            entry(w);
                                                          })},
      {"a matrix cut short", raw(0x4100, 1,
                                 [&](o3d::ChunkWriter& w) {
                                   entry(w);
                                   // A last entry may have no matrix, but one that is present must
                                   // be whole: this one has 1 float of the 12.
                                   w.BeginChunk(0x2000);
                                   w.F32(1);
                                   w.EndChunk();
                                 })},
      {"a negative node count", raw(0x4140, -2, node)},
      {"more nodes than bytes", raw(0x4140, 2, node)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.body), kLoadError);
  }
  std::string error;
  o3d::ChunkWriter w;
  // The writer refuses this because "a" is followed by another entry and has no matrix; only the
  // last entry may omit it.
  o3d::DrawListRecord noMatrix{"x", {{"a", "", 0, std::nullopt}, {"b", "", 0, std::nullopt}}};
  EXPECT_FALSE(o3d::WriteDrawListChunk(w, noMatrix, &error));
}

TEST_F(O3dDrawables, WrittenListsAndTreesLoadEqualAndTheirRecipesRebuildTheBytes) {
  // No callback bit is set and the draw bit appears only beside "tri", which exists, so loading
  // has nothing to clear and the flags can be compared unchanged.
  o3d::DrawListRecord list{"list", {{"a", "tri", 0x0B000000, Translation(1, 2, 3)}, {"b", "tri", 0x0C000000, std::nullopt}}};
  o3d::NodeTreeRecord tree{"tree", {{"n0", "tri", 0x350000, {1, 2, 3}, {4, 5, 6}}, {"n1", "", 0x20000, {7, 8, 9}, {}}}};
  const auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    WriteTriangle(w);
    std::string error;
    ASSERT_TRUE(o3d::WriteDrawListChunk(w, list, &error));
    ASSERT_TRUE(o3d::WriteNodeTreeChunk(w, tree, &error));
  });
  std::vector<uint8_t> rebuilt;
  std::string error;
  // Dumping to a recipe and building from it must give the same bytes back, which shows that the
  // recipe text loses nothing of either chunk.
  ASSERT_TRUE(o3d::BuildRecipe(o3d::DumpRecipe(bytes), ".", &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, bytes);
  EXPECT_NE(o3d::DumpTree(bytes).find("tree_node"), std::string::npos);
  ASSERT_EQ(LoadExact(bytes, DefaultLoaderList()), kLoadHandled);
  auto* l = Find<tDrawList>(INVMTR, "list");
  auto* t = Find<tNodeTree>(INVETR, "tree");
  ASSERT_TRUE(l && t);
  auto* tri = Find<tGeometry>(INVGEO, "tri");
  for (uint32_t i = 0; i < 2; ++i) {
    const tDrawListEntry* e = l->GetEntry(i);
    EXPECT_EQ(e->uid, NameToUid(list.entries[i].name.c_str()));
    EXPECT_EQ(e->flags, list.entries[i].flags);
    // Entries hold the base pointer, so the geometry is converted to it before the comparison.
    EXPECT_EQ(e->drawable, static_cast<tDrawable*>(tri));
    // A translation by zero is the identity, the value an omitted matrix takes on loading.
    const auto m = list.entries[i].matrix.value_or(Translation(0, 0, 0));
    for (int k = 0; k < 12; ++k) EXPECT_EQ(e->matrix[k], m[static_cast<size_t>(k)]);
    const tTreeNode& n = t->GetNodes()[i];
    EXPECT_EQ(n.uid, NameToUid(tree.nodes[i].name.c_str()));
    EXPECT_EQ(n.flags, tree.nodes[i].flags);
    for (size_t k = 0; k < 3; ++k) {
      // The stored angles are kept as they are in the file, with no conversion on loading.
      EXPECT_EQ(n.rotation[k], tree.nodes[i].angles[k]);
      EXPECT_EQ(n.position[k], tree.nodes[i].position[k]);
    }
  }
  EXPECT_EQ(t->GetNodes()[0].drawable, static_cast<tDrawable*>(tri));
  EXPECT_EQ(t->GetNodes()[1].drawable, nullptr);
}
