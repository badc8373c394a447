#pragma once
// The figure builder's shapes that other builders share.
#include "o3d/procedural/shape_text.h"

namespace o3d::procedural {

// A player sitting on the bench, facing -z with his skates on y = 0 and his seat about
// 18 units up, in units of a 55-unit figure scaled by `scale`: the trunk leans forward
// by `lean` degrees about the hips, the arms hang forward by `arms` degrees, and (with
// `stick`) a stick stands upright in the right glove. Dressed in the team materials,
// his face picture on the front of the head and a helmet round its top, sides and back.
MeshText SeatedFigure(float scale, float lean, float arms, bool stick);

}  // namespace o3d::procedural
