#pragma once
// The recipe statements of arranged and animated scene objects: node trees, draw
// lists, texture flips, vertex animations, colour and texture-coordinate
// animations, visibility animations and animation groups. recipe.h lists their
// grammar.
#include <string>

#include "o3d_writer.h"
#include "recipe_objects.h"
#include "recipe_reader.h"

namespace o3d::recipe {

// Reads and writes the statement `word` names when it is one of these (true), with
// failures on the reader; false for any other word.
bool ReadSceneStatement(const std::string& word, RecipeReader& r, ChunkWriter& w, ObjectTable& objects);

// Deepest nesting of pushes a node tree or draw list may reach: the drawing code's
// own pushes share the engine's 20-entry matrix stack.
inline constexpr int kMaxPushDepth = 8;

}  // namespace o3d::recipe
