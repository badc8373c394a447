// Node trees and value animations on the recording driver, logging off.
// Goal: NodeTreeDraw (2,000 nodes, each pushed, translated, rotated, drawing a
// two-triangle geometry, then popped) within 1.2x of NodeTreeBaseline, which makes
// the same render-state calls and geometry draws directly. VisibilityUpdate (512
// entries) and GroupUpdate (16 members) have no goal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "o3d/o3d_writer.h"
#include "opal3d/drawables.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/value_animation.h"
#include "platform/log.h"
#include "recorder/recorder.h"

using namespace opal3d;

namespace {

// Times drawing a node tree and ticking animation controllers, with setup kept outside the timed
// loops. The two tree benchmarks start an Engine for the driver and the geometry, build equal
// trees, and draw them either through the tree or by explicit render-state calls, so their times
// compare directly. The other two need no Engine: they fill an animation, take a controller from
// it, set its tick function and call Tick.
constexpr uint32_t kNodes = 2000;

// The engine on the recorder with one two-triangle geometry "pair" in INVGEO.
struct Engine {
  // The driver starts before the inventory, and both before the art is loaded. The geometry is
  // written to a chunk image in memory, read back through the two loaders, then looked up by the
  // uid of its name.
  Engine() {
    platform::SetLogQuiet(true);
    oddirec::Instance().Reset();
    oddirec::Instance().SetLogging(false);
    OddiDevice* device = nullptr;
    oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    InitRenderDriverWith(device, tDisplayParams{});
    InitInventory();
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    o3d::WriteMaterialChunk(w, o3d::MaterialRecord("flat"));
    o3d::MeshRecord mesh;
    mesh.name = "pair";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.polygons = {{{{0, 0}, {1, 0}, {2, 0}}}, {{{0, 0}, {2, 0}, {3, 0}}}};
    mesh.materials = {{"flat", {0, 1}}};
    o3d::WriteGeometryChunk(w, mesh);
    w.EndChunk();
    bytes = w.Take();
    tMaterialLoader materials;
    tGeometryLoader geometries;
    tInventoryLoader* list[] = {&materials, &geometries, nullptr};
    LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    pair = static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid("pair")));
  }
  // The inventory's sections go before the driver shuts down. Members are destroyed after this
  // body, so bytes still exists while the sections are removed.
  ~Engine() {
    g_Inventory.RemoveDynamicSections();
    ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }
  std::vector<uint8_t> bytes;
  tGeometry* pair = nullptr;
};

std::unique_ptr<tNodeTree> MakeTree(tGeometry* drawable) {
  auto tree = std::make_unique<tNodeTree>();
  auto* nodes = new tTreeNode[kNodes];
  for (uint32_t i = 0; i < kNodes; ++i) {
    nodes[i].flags = kNodePush | kNodePop | kNodeDraw | kNodeTransform;
    nodes[i].drawable = drawable;
    nodes[i].position[0] = static_cast<float>(i % 50);
    // The product wraps at 16 bits: node 676 gives 65572, stored as 36.
    nodes[i].rotation[1] = static_cast<uint16_t>(i * 97);
  }
  tree->SetNodes(nodes, kNodes);
  tree->SetIdentityRemap();
  return tree;
}

void BM_NodeTreeDraw(benchmark::State& state) {
  Engine engine;
  // Declared after the engine, so the tree is destroyed first, while the geometry its nodes point
  // to still exists.
  auto tree = MakeTree(engine.pair);
  for (auto _ : state) tree->Draw();
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_NodeTreeDraw);

void BM_NodeTreeBaseline(benchmark::State& state) {
  Engine engine;
  auto tree = MakeTree(engine.pair);
  tTreeNode* nodes = tree->GetNodes();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kNodes; ++i) {
      const tTreeNode& n = nodes[i];
      // No flag tests are needed, because MakeTree sets push, pop, draw and transform on every
      // node. The pop keeps one node's transform from carrying into the next.
      PushMatrix();
      TranslateV(Vec3{n.position[0], n.position[1], n.position[2]});
      RotateYZX(n.rotation[0], n.rotation[1], n.rotation[2]);
      engine.pair->Draw();
      PopMatrix();
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_NodeTreeBaseline);

void BM_VisibilityUpdate(benchmark::State& state) {
  constexpr uint32_t kEntries = 512, kFrames = 64;
  auto tree = MakeTree(nullptr);
  tVisibilityAnimation blink;
  std::vector<uint32_t> block(kEntries * 2);
  std::vector<tVisibilityAnimation::Entry> entries;
  for (uint32_t i = 0; i < kEntries; ++i) {
    // The offset is taken before the entry's two words are appended. The block already holds 1,024
    // zero words, so entry 0 starts at 1024 and entry 3 at 1030.
    entries.push_back({tree->GetNodeAt(i), static_cast<uint32_t>(block.size())});
    block.push_back(0x55555555u ^ i);
    block.push_back(0x0F0F0F0Fu + i);
  }
  blink.SetData(kFrames, std::move(block), std::move(entries));
  std::unique_ptr<tFrameController> c(static_cast<tFrameController*>(blink.NewController()));
  c->tick = &AdvanceFrameLooping;
  for (auto _ : state) c->Tick();
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VisibilityUpdate);

void BM_GroupUpdate(benchmark::State& state) {
  constexpr uint32_t kMembers = 16;
  tTexCoordAnimation slide;
  auto values = std::make_unique<float[]>(10 * 2);
  slide.SetData(0, 1, 10, std::move(values));  // no geometry: the member's update is cheap
  tAnimationGroup group;
  group.frameCount = 1000;
  group.SetMemberCount(kMembers);
  for (uint32_t i = 0; i < kMembers; ++i) {
    tAnimationGroup::Member* m = group.GetMember(i);
    // Loop alternates 0 and 1 while the shift cycles 0 to 3, so shifts 1 and 3 always come with
    // loop 1.
    m->loop = static_cast<int32_t>(i & 1);
    m->speedShift = static_cast<int32_t>(i % 4);
    m->controller.reset(static_cast<tFrameController*>(slide.NewController()));
  }
  std::unique_ptr<tFrameController> c(static_cast<tFrameController*>(group.NewController()));
  c->tick = &AdvanceFrameLooping;
  for (auto _ : state) c->Tick();
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_GroupUpdate);

}  // namespace
