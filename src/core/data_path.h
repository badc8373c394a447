#pragma once
// Resolution of data-file names under a root directory. Names from data files,
// saves and peers are relative and never leave their root:
//  - '\' becomes '/';
//  - absolute names, empty names and ".." components are refused;
//  - the name is tried as written, then matched case-insensitively (ASCII),
//    component by component.
#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class PathUse {
  kExisting,  // the file must exist
  kCreate,    // directories must exist; the last name is kept as written
};

// Normalises the separators of name; nullopt when the name is refused.
std::optional<std::string> NormaliseDataName(std::string_view name);

// The full path of name under root, or nullopt when refused or not found.
std::optional<std::string> ResolveDataPath(const std::string& root, std::string_view name,
                                           PathUse use = PathUse::kExisting);

}  // namespace core
