#pragma once
// Wavefront OBJ import, the subset our art uses: v (x y z, an optional w, or
// x y z r g b with the colour in 0 to 1), vt, vn, f with three or more corners
// (v, v/t, v//n or v/t/n, negative indices counting back from the last one read;
// polygons of five or more corners are fanned into triangles from their first
// corner), usemtl, g and o (both name the group of the faces that follow). s and
// mtllib are ignored with a note; anything else is an error.
//
// The engine keeps one position index per corner with the normal (and colour) of
// that position, and a texture-coordinate index of its own: a position used with
// two normals becomes two vertices (each pair once), while vt keep their order.
#include <string>
#include <string_view>
#include <vector>

#include "mesh_build.h"

namespace o3d {

struct ObjOptions {
  std::string name = "<obj>";  // how errors name the file
  bool mirrorZ = false;        // negate z and reverse each face's corners
  std::string material;        // for faces before any usemtl ("" none)
};

// Appends the file's vertices, uv and faces to the mesh. False with
// "name:line:column: message" on malformed input; notes get the ignored lines.
bool ImportObj(std::string_view text, const ObjOptions& options, MeshBuilder* mesh, std::vector<std::string>* notes,
               std::string* error);

}  // namespace o3d
