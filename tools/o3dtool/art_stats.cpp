/*
 * Takes stock of the art objects loaded in the global inventory and turns the result into text.
 * CountInventory walks the inventory section by section, adding to the totals and appending one
 * model entry for each geometry, node tree and skeleton. FormatArtStats needs only the finished
 * ArtStats, and prints a summary line followed by one line per model.
 */
#include "o3dtool/art_stats.h"

#include <cstdio>

#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/skeleton.h"

namespace o3dtool {

namespace {

// A quad counts as two triangles: a group of 10 quads and one of 4 triangles give 24.
uint32_t Triangles(const opal3d::tGeometry& g) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < g.GetGroupCount(); ++i)
    n += g.GetGroups()[i].count * (g.GetGroups()[i].kind == opal3d::kGroupQuads ? 2 : 1);
  return n;
}

// Calls f for every object of the section (none when the section was never made).
template <typename F>
void EachObject(uint32_t section, F&& f) {
  if (section == opal3d::kNoSection) return;
  opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(section);
  if (list == nullptr) return;
  // Last() is an index, not a count, so the loop includes it. Empty slots are skipped.
  for (int i = 0; i <= list->Last(); ++i)
    if (opal3d::tNamedEntity* e = list->At(i)) f(*e);
}

// For a section looked up by its name at run time; if FindSection returns kNoSection, the count is
// 0.
uint32_t CountSection(const char* name) {
  uint32_t n = 0;
  EachObject(opal3d::g_Inventory.FindSection(name), [&](opal3d::tNamedEntity&) { ++n; });
  return n;
}

}  // namespace

ArtStats CountInventory() {
  ArtStats s;
  EachObject(opal3d::INVTEX, [&](opal3d::tNamedEntity&) { ++s.textures; });
  EachObject(opal3d::INVMAT, [&](opal3d::tNamedEntity&) { ++s.materials; });
  EachObject(opal3d::INVGEO, [&](opal3d::tNamedEntity& e) {
    // An entry of another type is left out of the count, the totals and the model list.
    const auto* g = dynamic_cast<const opal3d::tGeometry*>(&e);
    if (g == nullptr) return;
    ++s.geometries;
    s.triangles += Triangles(*g);
    s.models.push_back({"geometry", e.GetName(), 0, Triangles(*g)});
  });
  EachObject(opal3d::INVETR, [&](opal3d::tNamedEntity& e) {
    const auto* tree = dynamic_cast<const opal3d::tNodeTree*>(&e);
    if (tree == nullptr) return;
    ++s.node_trees;
    s.tree_nodes += tree->GetNodeCount();
    // Counted per node, so a geometry that two nodes draw counts twice here. Nodes with no
    // drawable or another kind add nothing. The sum stays out of s.triangles, which covers the
    // geometry section alone.
    uint32_t triangles = 0;
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i)
      if (const auto* g = dynamic_cast<const opal3d::tGeometry*>(tree->GetNodes()[i].drawable)) triangles += Triangles(*g);
    s.models.push_back({"nodetree", e.GetName(), tree->GetNodeCount(), triangles});
  });
  EachObject(opal3d::INVSTR, [&](opal3d::tNamedEntity& e) {
    const auto* skeleton = dynamic_cast<const opal3d::tSkeleton*>(&e);
    if (skeleton == nullptr) return;
    ++s.skeletons;
    s.joints += skeleton->GetNodeCount();
    s.models.push_back({"skeleton", e.GetName(), skeleton->GetNodeCount(), 0});
  });
  EachObject(opal3d::INVANI, [&](opal3d::tNamedEntity&) { ++s.animations; });
  EachObject(opal3d::INVIMG, [&](opal3d::tNamedEntity&) { ++s.images; });
  s.sprites = CountSection("INVSPR");
  return s;
}

std::string FormatArtStats(const ArtStats& s) {
  char line[512];
  std::snprintf(line, sizeof line,
                "textures %u, materials %u, geometries %u (%u triangles), node trees %u (%u nodes), skeletons %u "
                "(%u joints), animations %u, images %u, sprites %u\n",
                s.textures, s.materials, s.geometries, s.triangles, s.node_trees, s.tree_nodes, s.skeletons, s.joints,
                s.animations, s.images, s.sprites);
  std::string text = line;
  for (const ArtStats::Model& m : s.models) {
    // The kind strings must match those CountInventory stores, as any other kind is printed as a
    // skeleton.
    if (m.kind == "geometry")
      std::snprintf(line, sizeof line, "geometry %s %u triangles\n", m.name.c_str(), m.triangles);
    else if (m.kind == "nodetree")
      std::snprintf(line, sizeof line, "nodetree %s %u nodes %u triangles\n", m.name.c_str(), m.nodes, m.triangles);
    else
      std::snprintf(line, sizeof line, "skeleton %s %u joints\n", m.name.c_str(), m.nodes);
    text += line;
  }
  return text;
}

}  // namespace o3dtool
