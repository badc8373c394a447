/*
 * Reads an art project, builds each output it lists and writes a manifest of the art by section.
 * ParseArtProject turns the text into a list of outputs and a list of sections, with foreach loops
 * already expanded. BuildArtProject runs the recipe behind each output in order, writes the file,
 * and writes the manifest only after all of them have succeeded. Sources, warnings and timings are
 * collected in vectors the caller owns, and DepfileText and ProjectStatsText turn such lists into
 * text. Failures come back as false with a message.
 */
#include "art_project.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "recipe.h"

namespace o3d {
namespace {

constexpr size_t kMaxSectionName = 31;
constexpr size_t kMaxPathLine = 511;
constexpr size_t kMaxVariableValue = 31;
// The names allowed in $(...) in section paths. These references go into the manifest as they are,
// unlike the ${...} of a foreach, which the parser replaces.
const char* const kVariables[] = {"home", "away", "home_jersey", "away_jersey"};

struct Word {
  std::string text;
  // Counted from 1, as in error messages; subtract 1 to index the line.
  int column;
};

std::vector<Word> Words(const std::string& line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A '#' starts a comment only at the start of a word: "a #b" is one word, "a#b" is kept whole.
    if (line[i] == '#') break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    words.push_back(Word{line.substr(i, j - i), static_cast<int>(i) + 1});
    i = j;
  }
  return words;
}

bool IsStem(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// A relative path with forward slashes that never climbs: empty when sound.
std::string PathFault(const std::string& path) {
  if (path.empty()) return "empty path";
  if (path[0] == '/') return "absolute path '" + path + "'";
  if (path.find('\\') != std::string::npos) return "backslash in '" + path + "'";
  // Refusing ':' also keeps out paths with a drive letter.
  if (path.find(':') != std::string::npos) return "':' in '" + path + "'";
  // Parts are compared whole, so "a/../b" is refused while "a..b" is a valid name.
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part == ".." || part == "." || part.empty()) return "'" + path + "' must not hold '..', '.' or '//'";
  return "";
}

// Checks a manifest path's variable references; sets *longest to its longest expansion.
std::string ReferenceFault(const std::string& path, size_t* longest, bool* hasVariables) {
  *longest = 0;
  *hasVariables = false;
  // A plain character counts 1 and a reference counts as the longest value it may take:
  // "art/$(home).o3d" gives 4 + 31 + 4 = 39. That way a path is refused here if any allowed value
  // could make it too long.
  for (size_t i = 0; i < path.size();) {
    if (path[i] != '$') {
      ++*longest;
      ++i;
      continue;
    }
    if (i + 1 >= path.size() || path[i + 1] != '(') return "'$' not followed by '(' in '" + path + "'";
    const size_t close = path.find(')', i + 2);
    if (close == std::string::npos) return "'$(' without ')' in '" + path + "'";
    const std::string name = path.substr(i + 2, close - i - 2);
    bool known = false;
    for (const char* v : kVariables) known = known || name == v;
    if (!known) return "unknown variable '" + name + "' (home, away, home_jersey or away_jersey)";
    *hasVariables = true;
    *longest += kMaxVariableValue;
    i = close + 1;
  }
  return "";
}

// With t = red, "art/${t}.o3d" becomes "art/red.o3d". The search goes on after the inserted value,
// so a value that contained the key could not loop for ever.
std::string Substitute(std::string text, const std::string& name, const std::string& value) {
  const std::string key = "${" + name + "}";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

}  // namespace

bool ParseArtProject(const std::string& text, const std::string& name, ArtProject* out, std::string* error) {
  *out = ArtProject{};
  // All lines are kept because the body of a foreach is read again for each stem when its end is
  // reached.
  std::vector<std::string> lines;
  {
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  // Takes a line index from 0 and reports it from 1. It returns false so that callers can write
  // return fail(...); *out may be partly filled by then.
  auto fail = [&](size_t line, int column, const std::string& message) {
    *error = name + ":" + std::to_string(line + 1) + ":" + std::to_string(column) + ": " + message;
    return false;
  };
  std::set<std::string> outputs;
  // The body holds line indices rather than text, so a fault found during expansion points at the
  // output line itself.
  struct Loop {
    std::string variable;
    std::vector<std::string> stems;
    std::vector<size_t> body;
    size_t line;
  };
  std::vector<Loop> loops;
  // An output line, with the loop variables of its loop put in.
  auto addOutput = [&](size_t line, const std::vector<Word>& words,
                       const std::vector<std::pair<std::string, std::string>>& bindings) {
    if (words.size() < 3) return fail(line, words[0].column, "output needs a path and a recipe");
    ProjectOutput o;
    auto bind = [&](std::string s) {
      for (const auto& [k, v] : bindings) s = Substitute(s, k, v);
      return s;
    };
    o.path = bind(words[1].text);
    o.recipe = bind(words[2].text);
    for (const std::string& p : {o.path, o.recipe}) {
      // Checked after the loop variables are put in, so the rules apply to the final path.
      if (std::string fault = PathFault(p); !fault.empty()) return fail(line, words[1].column, fault);
      if (p.find("${") != std::string::npos)
        return fail(line, words[1].column, "'${' outside a foreach in '" + p + "'");
    }
    for (size_t i = 3; i < words.size(); ++i) {
      const std::string d = bind(words[i].text);
      const size_t eq = d.find('=');
      // Only the first '=' splits: A=b=c defines A as "b=c". An empty value is allowed, an empty
      // name is not, and a repeated name keeps its last value.
      if (eq == std::string::npos || eq == 0)
        return fail(line, words[i].column, "expected NAME=VALUE, not '" + d + "'");
      o.defines[d.substr(0, eq)] = d.substr(eq + 1);
    }
    // Compared after substitution, so a foreach over two stems whose output path does not use the
    // variable fails here on the second stem.
    if (!outputs.insert(o.path).second) return fail(line, words[1].column, "output '" + o.path + "' twice");
    out->outputs.push_back(std::move(o));
    return true;
  };

  // Never goes back to false: after the first header, a line is a path or another header. Outputs
  // must therefore come before the sections that name them.
  bool inSection = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& raw = lines[n];
    const std::vector<Word> words = Words(raw);
    // Looks at the raw first character, so only a '[' in the first column opens a new section
    // here.
    if (inSection && !raw.empty() && raw[0] != '[') {
      if (words.empty()) continue;
      std::string path = raw;
      while (!path.empty() && (path.back() == '\r' || path.back() == ' ' || path.back() == '\t')) path.pop_back();
      // Takes the rest of the line from the first word on, so a path may contain spaces. A '#'
      // after the path would become part of it; comments need a line of their own.
      path = path.substr(static_cast<size_t>(words[0].column - 1));
      const int column = words[0].column;
      if (path.size() > kMaxPathLine) return fail(n, column, "path longer than 511 characters");
      if (std::string fault = PathFault(path); !fault.empty()) return fail(n, column, fault);
      size_t longest = 0;
      bool variables = false;
      if (std::string fault = ReferenceFault(path, &longest, &variables); !fault.empty()) return fail(n, column, fault);
      if (longest > kMaxPathLine) return fail(n, column, "path may expand past 511 characters");
      // A path with variables cannot be compared with the outputs, as its values are not known at
      // this point; one without must match an output exactly.
      if (!variables && !outputs.count(path)) return fail(n, column, "'" + path + "' names no output of the project");
      out->sections.back().paths.push_back(path);
      continue;
    }
    if (words.empty()) continue;
    const std::string& word = words[0].text;
    if (word[0] == '[') {
      const size_t close = raw.find(']');
      if (close == std::string::npos || raw[0] != '[') return fail(n, 1, "section header without ']'");
      const std::string section = raw.substr(1, close - 1);
      if (section.empty() || section.size() > kMaxSectionName)
        return fail(n, 2, "section names are 1 to 31 characters");
      if (!loops.empty()) return fail(n, 1, "section inside a foreach");
      out->sections.push_back(ProjectSection{section, {}});
      inSection = true;
    } else if (word == "output") {
      if (!loops.empty()) {
        // Inside a foreach the line is only noted; nothing is added until end.
        loops.back().body.push_back(n);
        continue;
      }
      if (!addOutput(n, words, {})) return false;
    } else if (word == "foreach") {
      // Loops do not nest, so the vector holds at most one and serves as the "inside a foreach"
      // flag.
      if (!loops.empty()) return fail(n, words[0].column, "foreach inside a foreach");
      if (words.size() < 3) return fail(n, words[0].column, "foreach needs a name and at least one stem");
      Loop loop{words[1].text, {}, {}, n};
      for (size_t i = 2; i < words.size(); ++i) {
        if (!IsStem(words[i].text))
          return fail(n, words[i].column, "stem '" + words[i].text + "' is not made of A-Z a-z 0-9 _ -");
        loop.stems.push_back(words[i].text);
      }
      loops.push_back(std::move(loop));
    } else if (word == "end") {
      if (loops.empty()) return fail(n, words[0].column, "end without foreach");
      // Copied before the pop, which would destroy the original.
      const Loop loop = loops.back();
      loops.pop_back();
      // All body lines run for the first stem, then for the next: 2 stems and 3 lines give 6
      // outputs.
      for (const std::string& stem : loop.stems)
        for (size_t line : loop.body)
          if (!addOutput(line, Words(lines[line]), {{loop.variable, stem}})) return false;
    } else {
      return fail(n, words[0].column, "unknown statement '" + word + "'");
    }
  }
  // Reported at the foreach, not at the end of the text.
  if (!loops.empty()) return fail(loops.back().line, 1, "foreach without end");
  return true;
}

std::string ManifestText(const ArtProject& project) {
  std::string text = "# The art of each part of the scene, by section. Written by o3dtool project.\n";
  for (const ProjectSection& s : project.sections) {
    text += "\n[" + s.name + "]\n";
    for (const std::string& p : s.paths) text += p + "\n";
  }
  return text;
}

std::string DepfileText(const std::string& target, const std::vector<std::string>& sources) {
  auto escape = [](const std::string& s) {
    std::string e;
    for (char c : s) {
      if (c == ' ' || c == '#' || c == '\\') e += '\\';
      if (c == '$') e += '$';
      e += c;
    }
    return e;
  };
  std::string text = escape(target) + ":";
  std::set<std::string> seen;
  for (const std::string& s : sources)
    if (seen.insert(s).second) text += " \\\n  " + escape(s);
  return text + "\n";
}

// Writes to a temporary file beside the target and then renames it, so an interrupted write does
// not leave a half-written file under the final name.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  // The result in ec is not looked at: if the folder is missing, opening the file fails and is
  // reported below.
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test because buffered data may only reach the disk now, and a full disk
    // would show up here.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      *error = "cannot write " + path;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

namespace {

// The scoreboard opens its number picture and each team's movie sheet by path and
// quietly drops one of another size (no clock digits, a black screen): the project
// refuses to write such a picture instead.
std::string JumbotronPictureFault(const std::string& path, const LoosePicture& picture) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  // Only files directly in a stadium/jumbo folder are checked. There, number.tga must be 200 x 32
  // and a name ending in _sp.tga 512 x 128; other names pass.
  if (p.parent_path().filename() != "jumbo" || p.parent_path().parent_path().filename() != "stadium") return "";
  const std::string file = p.filename().string();
  int width = 0, height = 0;
  if (file == "number.tga")
    width = 200, height = 32;
  else if (file.size() > 7 && file.compare(file.size() - 7, 7, "_sp.tga") == 0)
    width = 512, height = 128;
  else
    return "";
  if (picture.width == width && picture.height == height) return "";
  return path + ": the scoreboard needs this picture at " + std::to_string(width) + " x " + std::to_string(height) +
         ", not " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
}

}  // namespace

// Recipes are found relative to the project's folder and outputs are written below outFolder.
// sources must not be null, while times may be. The first failure stops the build, and files
// written before it stay in place.
bool BuildArtProject(const std::string& projectPath, const std::string& outFolder, std::vector<std::string>* sources,
                     std::string* error, std::vector<std::string>* warnings, std::vector<OutputTime>* times) {
  namespace fs = std::filesystem;
  std::ifstream in(projectPath, std::ios::binary);
  if (!in) {
    *error = projectPath + ": cannot read the project";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Added before parsing, so the project is among the sources even if it has a fault.
  sources->push_back(projectPath);
  ArtProject project;
  if (!ParseArtProject(text, projectPath, &project, error)) return false;
  const std::string folder = fs::path(projectPath).parent_path().string();
  // A project named without a folder has an empty parent, which stands for the current one.
  const std::string root = folder.empty() ? "." : folder;
  using Clock = std::chrono::steady_clock;
  // Notes a written file with the time since `start`.
  auto note = [&](const std::string& relative, const std::string& path, Clock::time_point start) {
    if (!times) return;
    std::error_code ec;
    // The error_code form does not throw; a size that cannot be read is noted as 0.
    const uintmax_t size = fs::file_size(path, ec);
    times->push_back(OutputTime{relative, ec ? 0 : static_cast<uint64_t>(size),
                                std::chrono::duration<double>(Clock::now() - start).count()});
  };
  for (const ProjectOutput& o : project.outputs) {
    const Clock::time_point start = Clock::now();
    RecipeOptions options;
    options.root = root;
    options.defines = o.defines;
    options.sources = sources;
    options.warnings = warnings;
    std::vector<uint8_t> bytes;
    LoosePicture picture;
    // Setting options.picture asks the recipe for a picture instead of file bytes. The choice of
    // writer below tests the same pointer, so the two always agree.
    if (IsLoosePicturePath(o.path)) options.picture = &picture;
    if (!BuildRecipeFile((fs::path(root) / o.recipe).string(), options, &bytes, error)) return false;
    const std::string path = (fs::path(outFolder) / o.path).string();
    if (options.picture) {
      // Runs before the write, so a picture of the wrong size never reaches the folder.
      if (const std::string fault = JumbotronPictureFault(o.path, picture); !fault.empty()) {
        *error = fault;
        return false;
      }
    }
    if (options.picture ? !WriteLoosePicture(path, picture, error)
                        : !WriteFileAtomically(path, bytes.data(), bytes.size(), error))
      return false;
    note(o.path, path, start);
  }
  // Last on purpose: if an output fails, a manifest from an earlier build is left untouched.
  const Clock::time_point start = Clock::now();
  const std::string manifest = ManifestText(project);
  const std::string manifestPath = (fs::path(outFolder) / "art/manifest.txt").string();
  if (!WriteFileAtomically(manifestPath, manifest.data(), manifest.size(), error)) return false;
  note("art/manifest.txt", manifestPath, start);
  return true;
}

std::string ProjectStatsText(const std::vector<OutputTime>& times) {
  struct Kind {
    std::string name;
    int files = 0;
    uint64_t bytes = 0;
    double seconds = 0;
    // Points into times, which outlives the table, so nothing is copied.
    const OutputTime* slowest = nullptr;
  };
  std::vector<Kind> kinds;
  Kind all{"all"};
  for (const OutputTime& t : times) {
    // The manifest gets a row of its own; other files are grouped by extension in lower case, so
    // B.TGA counts under "tga".
    std::string name = "manifest";
    if (std::filesystem::path(t.path).filename() != "manifest.txt") {
      name = std::filesystem::path(t.path).extension().string();
      if (!name.empty()) name.erase(0, 1);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.empty()) name = "(none)";
    }
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.name == name; });
    // insert may move the vector's storage, so the iterator it returns replaces the old one. Rows
    // stay in order of first appearance.
    if (kind == kinds.end()) kind = kinds.insert(kinds.end(), Kind{name});
    // Each file counts once in its own row and once in the total, which is kept outside the vector
    // until the end so its address stays valid.
    for (Kind* k : {&*kind, &all}) {
      ++k->files;
      k->bytes += t.bytes;
      k->seconds += t.seconds;
      // Strictly greater, so on a tie the earlier file stays.
      if (!k->slowest || t.seconds > k->slowest->seconds) k->slowest = &t;
    }
  }
  std::string text = "kind      files       bytes  seconds  slowest\n";
  // The total is the last row; with no files it is the only one, all zeros and without a slowest
  // file.
  kinds.push_back(all);
  for (const Kind& k : kinds) {
    char line[160];
    std::snprintf(line, sizeof line, "%-8s %6d %11llu %8.3f", k.name.c_str(), k.files,
                  static_cast<unsigned long long>(k.bytes), k.seconds);
    text += line;
    if (k.slowest) {
      std::snprintf(line, sizeof line, " (%.3f)", k.slowest->seconds);
      // The path is appended as a string rather than through the fixed buffer, so a long one is
      // not cut off.
      text += "  " + k.slowest->path + line;
    }
    text += "\n";
  }
  return text;
}

}  // namespace o3d
