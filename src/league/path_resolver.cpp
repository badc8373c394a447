#include "league/path_resolver.h"

#include "core/data_path.h"

namespace league {

std::string RootPathResolver::Resolve(std::string_view name) const {
  const std::optional<std::string> rel = core::NormaliseDataName(name);
  if (!rel) return {};  // absolute, empty or with a ".." part
  // The saves folder itself belongs to the writable root as well as the files in it.
  const bool isSave = *rel == "saves" || rel->compare(0, 6, "saves/") == 0;
  const std::string& root = isSave ? writableRoot_ : dataRoot_;
  if (auto found = core::ResolveDataPath(root, *rel, core::PathUse::kExisting)) return *found;
  if (auto created = core::ResolveDataPath(root, *rel, core::PathUse::kCreate)) return *created;
  // Nothing there: a path that opening will report as missing.
  return root.empty() ? *rel : root + "/" + *rel;
}

}  // namespace league
