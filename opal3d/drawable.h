#pragma once
// Something that draws itself under the current matrix (a geometry, for one):
// what draw-list entries and node-tree nodes hold.

namespace opal3d {

class tDrawable {
 public:
  virtual ~tDrawable() = default;
  virtual void Draw() = 0;
};

}  // namespace opal3d
