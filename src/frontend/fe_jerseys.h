#pragma once
// The jersey choice before a match: which of its four jerseys each team wears.
namespace frontend {

// Registers the handlers of 30702 (home) and 30703 (away).
void RegisterJerseyHandlers();

}  // namespace frontend
