/*
 * Turns a relative data name into a path below a root. ResolveDataPath has NormaliseDataName
 * convert or refuse the name, tries it as written, and then walks it with Components and
 * MatchNoCase, so directories are scanned only when the direct try misses. The refusals come
 * before any disk access, and the later steps count on them: none looks for ".." again.
 */
#include "core/data_path.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/str.h"

namespace core {
namespace fs = std::filesystem;

std::optional<std::string> NormaliseDataName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  // An embedded NUL would end the path early at c_str(), so the opened name would differ from the
  // checked one.
  if (out.empty() || out.front() == '/' || out.find('\0') != std::string::npos) return std::nullopt;
  if (out.size() >= 2 && out[1] == ':') return std::nullopt;  // a drive letter
  std::size_t start = 0;
  while (start <= out.size()) {
    std::size_t end = out.find('/', start);
    if (end == std::string::npos) end = out.size();
    // Whole components are compared, so "a..b" passes while "a/.." is refused. Empty and "."
    // components stay in the result.
    if (std::string_view(out).substr(start, end - start) == "..") return std::nullopt;
    start = end + 1;
  }
  return out;
}

namespace {

std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The entry of dir whose name equals part ignoring ASCII case, or nullopt.
std::optional<fs::path> MatchNoCase(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  // If two entries differ only in case, the unspecified directory order decides which one is
  // returned.
  for (const fs::directory_entry& entry : it) {
    const std::string entry_name = entry.path().filename().string();
    if (StrCompareNoCase(entry_name.c_str(), part.c_str()) == 0) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveDataPath(const std::string& root, std::string_view name, PathUse use) {
  const std::optional<std::string> normal = NormaliseDataName(name);
  if (!normal) return std::nullopt;
  const fs::path base = root.empty() ? fs::path(".") : fs::path(root);
  std::error_code ec;
  const fs::path direct = base / *normal;
  // Creating needs only the parent directory, so the file itself may be absent.
  if (use == PathUse::kExisting ? fs::exists(direct, ec) : fs::is_directory(direct.parent_path(), ec)) {
    return direct.string();
  }
  // With gfx/Logo.bmp on a case-sensitive disk, GFX/logo.bmp misses above, then matches gfx and
  // Logo.bmp in turn.
  const std::vector<std::string> parts = Components(*normal);
  if (parts.empty()) return std::nullopt;
  fs::path at = base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (fs::exists(at / parts[i], ec)) {
      at /= parts[i];
      continue;
    }
    std::optional<fs::path> match = MatchNoCase(at, parts[i]);
    if (match) {
      at = *match;
    } else if (last && use == PathUse::kCreate) {
      at /= parts[i];
    } else {
      return std::nullopt;
    }
  }
  return at.string();
}

}  // namespace core
