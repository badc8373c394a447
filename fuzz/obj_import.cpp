// OBJ files from outside, as the art tool imports them: the import either refuses
// the text with a message or gives a mesh whose indices all stay inside it, and
// finishing that mesh never reads outside it either.
// Seeds: any .obj file (the tests write small ones: a cube, an arm, a fan).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "o3d/mesh_build.h"
#include "o3d/obj_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool mirror : {false, true}) {
    o3d::MeshBuilder mesh;
    o3d::ObjOptions options;
    options.mirrorZ = mirror;
    options.material = "m";
    std::string error;
    if (!o3d::ImportObj(text, options, &mesh, nullptr, &error)) {
      if (error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    for (const o3d::MeshFace& f : mesh.faces) {
      if (f.count < 3 || f.count > 4 || f.material >= mesh.names.size() || f.group >= mesh.names.size()) std::abort();
      for (std::uint32_t k = 0; k < f.count; ++k) {
        if (f.corners[k].vertex >= mesh.vertices.size()) std::abort();
        if (f.corners[k].uv != o3d::kNoUv && f.corners[k].uv >= mesh.uv.size()) std::abort();
      }
    }
    o3d::MeshRecord record;
    o3d::FinishMesh("fuzz", mesh, &record, &error);
  }
  return 0;
}
