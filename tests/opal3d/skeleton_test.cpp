// Skeletons: the 0x4120 loader (remap, rest poses, draw values, refusals), node
// arrays and sets, the joint flags in drawing order against the recorder, and
// clones.
#include "opal3d/skeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art_fixture.h"
#include "opal3d/render_state.h"

using namespace opal3d;

namespace {

// Joint i hangs from joint i - 1, and joint 0 names itself. The rest pose encodes the index, so a
// test can tell which joint it got: joint 2 has first angle 200, third angle 2 and x position 2,
// while y and z are 1 and 2 throughout.
o3d::SkeletonRecord Chain(int joints) {
  o3d::SkeletonRecord s;
  s.name = "chain";
  for (int i = 0; i < joints; ++i) {
    o3d::JointRecord j;
    j.name = "joint" + std::to_string(i);
    j.parent = i ? static_cast<uint32_t>(i - 1) : 0u;
    j.restAngles = {{static_cast<uint16_t>(i * 100), 0, static_cast<uint16_t>(i)}};
    j.restPosition = {float(i), 1, 2};
    s.joints.push_back(j);
  }
  return s;
}

std::vector<uint8_t> SkeletonFile(const o3d::SkeletonRecord& s) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    std::string error;
    EXPECT_TRUE(o3d::WriteSkeletonChunk(w, s, &error)) << error;
  });
}

// Loads with the skeleton loader alone. The loader is a member, so every load in one test goes
// through the same object.
class SkeletonTest : public ArtTest {
 protected:
  uint32_t Load(const std::vector<uint8_t>& bytes) {
    tInventoryLoader* list[] = {&loader, nullptr};
    return LoadExact(bytes, list);
  }
  // The lookup is by the record's name, so a test that loads a second skeleton renames the record
  // first; otherwise the two could not be told apart here.
  tSkeleton* LoadSkeleton(const o3d::SkeletonRecord& s) {
    EXPECT_EQ(Load(SkeletonFile(s)), kLoadHandled);
    return Find<tSkeleton>(INVSTR, s.name.c_str());
  }
  tSkeletonLoader loader;
};

}  // namespace

TEST_F(SkeletonTest, LoadedJointsRemapAndLookups) {
  o3d::SkeletonRecord s = Chain(3);
  // Only the angles are dropped and the record keeps its position of {1, 1, 2}, yet the loaded
  // joint must read zero for both: position counts only together with angles.
  s.joints[1].restAngles.reset();  // no rest pose
  s.joints[1].flags = 0;
  s.joints[2].drawFirst = -1;
  s.joints[2].drawSecond = 12;
  s.joints[2].flags = 0x03;  // callback bits: cleared at load
  tSkeleton* sk = LoadSkeleton(s);
  ASSERT_NE(sk, nullptr);
  ASSERT_EQ(sk->GetNodeCount(), 3u);
  ASSERT_EQ(sk->GetRemapCount(), 3u);  // identity without 0x4123
  EXPECT_EQ(sk->GetNode(2), sk->GetNodeAt(2));
  EXPECT_EQ(sk->FindByUid(NameToUid("joint2")), sk->GetNodeAt(2));
  EXPECT_EQ(sk->IndexOfUid(NameToUid("joint1")), 1);
  EXPECT_EQ(sk->IndexOfUid(NameToUid("nobody")), -1);
  EXPECT_EQ(sk->GetNode(3), nullptr);

  const tJoint* bare = sk->GetJoint(1);
  // The file stored 0 here and 0x03 in joint 2, and both come out as kJointRebuild alone. The
  // rebuild flag is therefore set at load even when the file lacks it.
  EXPECT_EQ(bare->flags, kJointRebuild);
  EXPECT_EQ(bare->position[0], 0.0f);
  EXPECT_EQ(bare->rotation[0], 0);
  Matrix identity;
  MatrixIdentity(&identity);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(bare->matrix[k], identity[k]);
  const tJoint* last = sk->GetJoint(2);
  EXPECT_EQ(last->drawFirst, -1);
  EXPECT_EQ(last->drawSecond, 12);
  EXPECT_EQ(last->flags, kJointRebuild);
  // The rest angle 2 * 100 lands in both the reference and the current rotation, so the joint
  // starts in its rest pose.
  EXPECT_EQ(last->reference[0], 200);
  EXPECT_EQ(last->rotation[0], 200);
  EXPECT_EQ(last->position[0], 2.0f);
  EXPECT_EQ(last->jointValue, 1u);

  s.name = "remapped";
  // GetNode goes through the remap while GetNodeAt reads storage order, so GetNode(2) is stored
  // joint remap[2] = 1. IndexOfUid answers with the remapped index: joint2 is stored at 2, which
  // is remap[1], so the result is 1.
  s.remap = {0, 2, 1};
  tSkeleton* remapped = LoadSkeleton(s);
  ASSERT_NE(remapped, nullptr);
  EXPECT_EQ(remapped->GetNode(2), remapped->GetNodeAt(1));
  EXPECT_EQ(remapped->IndexOfUid(NameToUid("joint2")), 1);
}

TEST_F(SkeletonTest, MalformedChunksAreRefused) {
  // Writes the chunk by hand so that each count can disagree with what follows it. Only the last
  // joint gets lastParent and the others get 0; recordCount and recordBytes are independent; an
  // empty remap or a zero recordCount leaves that sub-chunk out.
  auto build = [](int16_t count, int jointChunks, std::vector<uint32_t> remap, uint32_t recordCount, size_t recordBytes,
                  uint32_t lastParent) {
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    w.BeginChunk(0x4120);
    w.String("bad");
    w.U16(static_cast<uint16_t>(count));
    w.String("");
    for (int i = 0; i < jointChunks; ++i) {
      w.BeginChunk(0x4121);
      w.String("j" + std::to_string(i));
      w.U32(0);
      w.U16(0);
      w.U16(0);
      w.BeginChunk(0x4126);
      w.U32(i == jointChunks - 1 ? lastParent : 0);
      w.EndChunk();
      w.EndChunk();
    }
    if (!remap.empty()) {
      w.BeginChunk(0x4123);
      w.U32(static_cast<uint32_t>(remap.size()));
      for (uint32_t r : remap) w.U32(r);
      w.EndChunk();
    }
    if (recordCount) {
      w.BeginChunk(0x4124);
      w.U32(recordCount);
      std::vector<uint8_t> bytes(recordBytes, 7);
      w.Bytes(bytes.data(), bytes.size());
      w.EndChunk();
    }
    w.EndChunk();
    w.EndChunk();
    return w.Take();
  };
  // This has to load first, as it shows that the hand-built layout is accepted and that the
  // refusals below come from the one thing each case changes. Here 24 bytes hold two records, so
  // the case claiming three in the same 24 bytes runs past the end. A last joint value of 1 lies
  // below its index 2, while 2 and 7 do not.
  EXPECT_EQ(Load(build(3, 3, {2, 1, 0}, 2, 24, 1)), kLoadHandled);  // the sound twin
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"negative joint count", build(-1, 0, {}, 0, 0, 0)},
      {"fewer joint chunks than the count", build(3, 2, {}, 0, 0, 0)},
      {"more joint chunks than the count", build(2, 3, {}, 0, 0, 1)},
      {"remap entry at the joint count", build(3, 3, {0, 3, 1}, 0, 0, 1)},
      {"records past the sub-chunk", build(3, 3, {}, 3, 24, 1)},
      {"joint value at its own index", build(3, 3, {}, 0, 0, 2)},
      {"joint value past its own index", build(3, 3, {}, 0, 0, 7)},
      {"joint count past the chunk", build(1000, 1, {}, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.bytes), kLoadError);
  }
}

TEST_F(SkeletonTest, NodeArraySetsCopyTheSkeletonInRemapOrder) {
  o3d::SkeletonRecord s = Chain(20);
  // Reverses the order: remap[0] is 19 and remap[19] is 0, so array slot j must hold joint 19 - j.
  for (uint32_t i = 0; i < 20; ++i) s.remap.push_back(19 - i);
  tSkeleton* sk = LoadSkeleton(s);
  ASSERT_NE(sk, nullptr);
  tNodeArraySet set(2, *sk);
  ASSERT_EQ(set.GetArrayCount(), 2u);
  for (uint32_t a = 0; a < 2; ++a) {
    tNodeArray* array = set.GetArray(a);
    ASSERT_EQ(array->GetNodeCount(), 20u);
    for (uint32_t j = 0; j < 20; ++j) {
      EXPECT_EQ(array->GetNode(j)->uid, NameToUid(("joint" + std::to_string(19 - j)).c_str()));
      EXPECT_EQ(array->GetNode(j)->position[0], float(19 - j));
    }
  }
  // The clone belongs to the caller and starts with one reference of its own. Writing 99 to its
  // first node must leave the source array at 19, which proves that the nodes are copied and not
  // shared.
  std::unique_ptr<tNodeArray> copy(set.GetArray(0)->Clone());
  copy->GetNode(0)->position[0] = 99;
  EXPECT_EQ(set.GetArray(0)->GetNode(0)->position[0], 19.0f);
  EXPECT_EQ(copy->refCount, 1u);
}

namespace {
// The joint callbacks below are lambdas without captures, so they can only report through
// something at namespace scope. It outlives the test, which is why it is cleared before and after
// use.
std::vector<std::string> g_Calls;
}  // namespace

TEST_F(SkeletonTest, JointFlagsRunInTableOrderAndTheStackEndsWhereItStarted) {
  // Balanced: push, rebuild, multiply; then rebuild, multiply, pop.
  o3d::SkeletonRecord s = Chain(2);
  // The two values share 0x10000000 and 0x01000000, for rebuild and multiply. The first adds
  // 0x02000000, which pushes, and the second 0x04000000, which pops, so the pair leaves the depth
  // unchanged.
  s.joints[0].flags = 0x13000000;
  s.joints[1].flags = 0x15000000;
  tSkeleton* balanced = LoadSkeleton(s);
  ASSERT_NE(balanced, nullptr);
  const int depth = GetMatrixIndex();
  balanced->escapeEnabled = 1;  // with no records no escape is sent
  rec().ClearLog();
  balanced->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  EXPECT_EQ(rec().Count("Context.EscapeWithPointer"), 0);

  // One joint with every flag and both callbacks.
  s.name = "every";
  s.joints = {s.joints[0]};
  s.joints[0].drawFirst = 4;
  s.joints[0].drawSecond = 9;
  s.records = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
  tSkeleton* every = LoadSkeleton(s);
  ASSERT_NE(every, nullptr);
  tJoint* j = every->GetJoint(0);
  // Set after loading because the loader clears the callback bits; written to the file, they would
  // never reach Draw.
  j->flags = 0xFFFFFFFF;
  j->rotation[1] = 16384;
  // The depth it logs is one above the start, so the push comes before this callback.
  j->pre = [](tJoint* joint, int index) {
    g_Calls.push_back("pre " + std::to_string(index) + " depth " + std::to_string(GetMatrixIndex()));
    joint->position[0] = 5;  // the rebuild after it takes this position
  };
  // Reads the x translation, element 9, from the top of the stack. Seeing 5 there means that the
  // rebuild and the multiply ran between the two callbacks.
  j->post = [](tJoint* joint, int) {
    g_Calls.push_back("post x " + std::to_string(int(GetTopMatrix()->m[9])));
    joint->matrix[9] = -1;  // overwritten by the copy of the top that follows
  };
  every->escapeEnabled = 1;
  g_Calls.clear();
  rec().ClearLog();
  every->Draw();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"pre 0 depth " + std::to_string(depth + 1), "post x 5"}));
  // Had the copy of the top come before the post callback, this would still be -1.
  EXPECT_EQ(j->matrix[9], 5.0f);
  EXPECT_EQ(rec().Count("Context.Joint 4 9"), 1);
  // The same switch sent nothing for the skeleton without records; one record is enough for one
  // escape.
  EXPECT_EQ(rec().Count("Context.EscapeWithPointer 5"), 1);
  EXPECT_EQ(GetMatrixIndex(), depth);
  g_Calls.clear();
}

TEST_F(SkeletonTest, UnbalancedSkeletonsLeaveTheDepthAsTheyFoundIt) {
  // Has to exist before the draws, since the warnings it is searched for are logged there.
  platform::LogCapture log;
  o3d::SkeletonRecord s = Chain(3);
  s.joints[0].flags = 0x02000000;  // pushes twice, never pops
  s.joints[1].flags = 0x02000000;
  s.joints[2].flags = 0;
  tSkeleton* pushes = LoadSkeleton(s);
  s.name = "pops";
  // Three pops and no push would end three levels below the start, just as the first skeleton
  // would end two above it. Draw has to correct both directions.
  s.joints[0].flags = s.joints[1].flags = s.joints[2].flags = 0x04000000;
  tSkeleton* pops = LoadSkeleton(s);
  ASSERT_TRUE(pushes && pops);
  // Puts a level of the test's own on the stack, so there is at least one that surplus pops could
  // wrongly take from the caller.
  PushMatrix();
  const int depth = GetMatrixIndex();
  pushes->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  pops->Draw();
  EXPECT_EQ(GetMatrixIndex(), depth);
  PopMatrix();
  const std::string text = log.Text();
  EXPECT_NE(text.find("Opal3D warning: unbalanced skeleton 'chain'"), std::string::npos) << text;
  EXPECT_NE(text.find("Opal3D warning: unbalanced skeleton 'pops'"), std::string::npos) << text;
}

TEST_F(SkeletonTest, ClonesAreIndependent) {
  tSkeleton* sk = LoadSkeleton(Chain(3));
  ASSERT_NE(sk, nullptr);
  std::unique_ptr<tSkeleton> clone(sk->Clone());
  // The clone keeps the uid, so the uid alone cannot tell it from its source; the joints are
  // separate storage.
  EXPECT_EQ(clone->GetUid(), sk->GetUid());
  EXPECT_NE(clone->GetJoint(0), sk->GetJoint(0));
  clone->GetJoint(1)->rotation[0] = 1234;
  clone->GetJoint(1)->position[2] = 8;
  EXPECT_EQ(sk->GetJoint(1)->rotation[0], 100);
  EXPECT_EQ(sk->GetJoint(1)->position[2], 2.0f);
  // The clone's remap has to lead to its own nodes, not back into the source skeleton.
  EXPECT_EQ(clone->GetNode(2), clone->GetNodeAt(2));
}
