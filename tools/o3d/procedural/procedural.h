#pragma once
// The procedural art builders: recipe statements that make the game's default figures'
// motion from a few numbers in data/art/ recipes and tables.
namespace o3d::procedural {

// Adds the builders' statements to the recipe language ("clips", the arena's, "fill").
void RegisterStatements();
void RegisterArenaStatements();
void RegisterFillStatement();
void RegisterFigureStatement();

}  // namespace o3d::procedural
