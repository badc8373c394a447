// The stadium's mesh batch on the recording driver: what one flush sends, the order of
// the groups by material bucket, and the parts that do not fit.
#include "render/mesh_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "opal3d/material.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

std::string Draw(const opal3d::tMaterial* m, uint32_t count = 1) {
  return "Context.DrawPrimitives " + Ptr(m->GetShader()) + " 2 " + std::to_string(count);
}

class MeshBatchTest : public RecorderEngineTest {
 protected:
  std::vector<std::string> Filtered(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : rec().Lines())
      if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return line.rfind(p, 0) == 0; }))
        out.push_back(line);
    return out;
  }
};

TEST_F(MeshBatchTest, FlushDrawsBucketsInOrderEachNewestFirstFromOneUpload) {
  // Two materials in different buckets; the one with the lower bucket comes first.
  opal3d::tMaterial* a = MakeMaterial("boardcap");
  opal3d::tMaterial* b = MakeMaterial("crowd");
  ASSERT_NE(a->GetUid() & 127, b->GetUid() & 127);
  opal3d::tMaterial* low = (a->GetUid() & 127) < (b->GetUid() & 127) ? a : b;
  opal3d::tMaterial* high = low == a ? b : a;
  opal3d::tGeometry* p1 = MakePart("p1", {high, low}, 0, 0, 0, 10);
  opal3d::tGeometry* p2 = MakePart("p2", {low, nullptr}, 20, 0, 0, 10);
  opal3d::tGeometry* empty = MakePart("empty", {}, 0, 0, 0, 1, 0);
  render::MeshBatch batch(800, 8000);
  rec().ClearLog();
  batch.Add(p1);
  batch.Add(empty);
  batch.Add(p2);
  EXPECT_EQ(batch.GetVertexCount(), 8);
  EXPECT_EQ(batch.GetEntryCount(), 3);  // the group without a material takes none
  EXPECT_TRUE(rec().Lines().empty());
  batch.Flush();
  const std::vector<std::string> expected = {"Context.Escape 16 4", Draw(low),  // p2's group, added last, comes first
                                             "Context.Escape 16 0", Draw(low), "Context.Escape 16 0", Draw(high),
                                             "Context.Escape 16 0"};
  EXPECT_EQ(Filtered({"Context.Escape", "Context.DrawPrimitives"}), expected);
  EXPECT_EQ(rec().Count("Context.SetStream 0 "), 1);
  EXPECT_EQ(rec().Count("Context.PrepareVertices 0 8"), 1);
  EXPECT_EQ(rec().Count("Context.SetStream 3 (nil) 0 0"), 1);
  EXPECT_EQ(batch.GetVertexCount(), 0);
  EXPECT_EQ(batch.GetEntryCount(), 0);
  rec().ClearLog();
  batch.Flush();  // an empty batch sends nothing
  EXPECT_TRUE(rec().Lines().empty());
}

TEST_F(MeshBatchTest, PartsThatWouldReachACapacityAreDrawnAtOnce) {
  opal3d::tMaterial* m = MakeMaterial("rail");
  struct Case {
    int32_t entries, vertices;
    uint32_t held;  // vertices of a first part
    uint32_t next;  // vertices of the second part
    uint32_t nextGroups;
    bool added;
  } cases[] = {
      {800, 8000, 7990, 10, 1, false},  // 8000 would fill the batch exactly
      {800, 8000, 7990, 9, 1, true},
      {3, 8000, 4, 4, 1, true},   // 1 + 1 entries stay below 3
      {3, 8000, 4, 4, 2, false},  // 1 + 2 would reach it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + "+" + std::to_string(c.next) + " groups " + std::to_string(c.nextGroups));
    render::MeshBatch batch(c.entries, c.vertices);
    batch.Add(MakePart(nullptr, {m}, 0, 0, 0, 10, c.held));
    rec().ClearLog();
    batch.Add(MakePart(nullptr, std::vector<opal3d::tMaterial*>(c.nextGroups, m), 0, 0, 0, 10, c.next));
    EXPECT_EQ(rec().Count("Context.DrawPrimitives"), c.added ? 0 : static_cast<int>(c.nextGroups));
    EXPECT_EQ(batch.GetVertexCount(), static_cast<int32_t>(c.held + (c.added ? c.next : 0)));
    batch.Flush();
  }
}

}  // namespace
}  // namespace render_test
