#pragma once
// Statements a program adds to the recipe language: the procedural art builders
// register theirs here (o3dtool does at start), so the language itself needs none of
// the game's tables they read. A registered word is tried after the built-in ones.
#include <string>

#include "o3d_writer.h"
#include "recipe_objects.h"
#include "recipe_reader.h"

namespace o3d::recipe {

// Reads the statement's words after its keyword and writes its chunks; failures go on
// the reader.
using StatementHandler = void (*)(RecipeReader& r, ChunkWriter& body, ObjectTable& objects);

// Adds (or replaces) the handler of a word.
void RegisterStatement(const std::string& word, StatementHandler handler);
// The handler of a word, or null.
StatementHandler FindStatement(const std::string& word);

}  // namespace o3d::recipe
