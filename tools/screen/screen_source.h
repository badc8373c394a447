#pragma once
// The screen tools' shared library: the readable screen source and its compiler (scrc),
// the dumper that prints a compiled screen back as canonical source (scrdump), symbol
// files, and the checks of screencheck. The record layouts come from the engine's one
// schema (gui/screen_format.h), so the tools and the reader cannot disagree.
//
// The source language is described in data/screens/README.md.
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace screen {

// A symbol file: "NAME = value [attribute...]" lines, "#" comments. Item tables give a
// widget's type (int, text, trigger) and "action" for an action item as attributes.
struct Symbol {
  std::int64_t value = 0;
  std::set<std::string> attributes;
  std::string where;
};
class SymbolTable {
 public:
  // Reads a file; false with "file:line: message" lines added to errors.
  bool Load(const std::string& path, std::vector<std::string>* errors);
  bool Parse(const std::string& text, const std::string& path, std::vector<std::string>* errors);
  const Symbol* Find(const std::string& name) const;
  // The first name with the value (and the attribute, when given), or empty.
  std::string NameOf(std::int64_t value, const char* attribute = nullptr) const;
  const std::map<std::string, Symbol>& symbols() const { return symbols_; }
  void Merge(const SymbolTable& other) { symbols_.insert(other.symbols_.begin(), other.symbols_.end()); }

 private:
  std::map<std::string, Symbol> symbols_;
};

struct CompileOptions {
  std::vector<std::string> include_dirs;  // searched after the including file's folder
  std::vector<std::string> symbol_files;  // read before the source, as "use" would
  const SymbolTable* symbols = nullptr;   // symbols known before the source
};

// Where each record of the output came from.
struct CompiledRecord {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::uint16_t type = 0;
  std::uint16_t first_id = 0;
  std::string name;   // the object's name, empty for links and the version
  std::string where;  // file:line of its statement
};

struct CompileResult {
  std::vector<std::uint8_t> bytes;
  std::vector<CompiledRecord> records;
  std::vector<std::string> errors;    // "file:line: message"; no bytes when any
  std::vector<std::string> warnings;  // "file:line: warning: message"
  // Every name the source defined, with the record type and first id it got.
  std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> names;
  SymbolTable symbols;  // every symbol the source used
  bool ok() const { return errors.empty(); }
};

CompileResult CompileScreen(const std::string& text, const std::string& path, const CompileOptions& options);
CompileResult CompileScreenFile(const std::string& path, const CompileOptions& options);

// Design pixels (640 x 480, y down) to design units.
std::int32_t PixelXToUnits(std::int64_t px);
std::int32_t PixelYToUnits(std::int64_t py);
std::int32_t PixelWidthToUnits(std::int64_t px);
std::int32_t PixelHeightToUnits(std::int64_t py);

// The built-in curves (linear, ease_in, ease_out): 127 words each.
bool BuiltInCurve(const std::string& name, std::vector<std::uint16_t>* words);

struct DumpOptions {
  const SymbolTable* symbols = nullptr;  // names for widget ids, sounds and text ids
};
// The canonical source of a compiled screen: objects named o<id>. Records the compiler
// would not write the same way are printed in the generic record form, so compiling the
// dump gives the same bytes. problems gets every problem the engine's reader would
// report (framing, refused payloads, a missing or other version).
std::string DumpScreen(std::span<const std::uint8_t> bytes, const DumpOptions& options,
                       std::vector<std::string>* problems);
// The record walk with offsets, types, lengths and ids.
std::string DumpRaw(std::span<const std::uint8_t> bytes, std::vector<std::string>* problems);

// screencheck: what the checks are given.
struct CheckInputs {
  std::vector<std::string> screens;       // sources (.scr) or compiled (.bin)
  std::vector<std::string> item_tables;   // symbol files with widget types and action marks
  std::vector<std::string> languages;     // compiled language files (.lan)
  std::vector<std::string> art;           // .o3d files giving font and image names
  CompileOptions compile;
};
// Runs every check; returns the problems found ("file: message"), empty when clean.
std::vector<std::string> CheckScreens(const CheckInputs& inputs);

}  // namespace screen
