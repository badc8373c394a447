#pragma once
// Where the league's files live. The database files ("database\...") are found under
// the data root and the saves ("saves\...") under the writable root; both are given
// by the program at start-up and replaced by temporary folders in tests.
#include <string>
#include <string_view>

namespace league {

class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // The file-system path of a league file name such as "database\teams.dat";
  // empty when the name would leave its root (absolute, or with a ".." part).
  virtual std::string Resolve(std::string_view name) const = 0;
};

// Joins a root and the name, turning '\' into '/'. Names under "saves\" go to the
// writable root, all others to the data root.
class RootPathResolver : public PathResolver {
 public:
  RootPathResolver(std::string dataRoot, std::string writableRoot)
      : dataRoot_(std::move(dataRoot)), writableRoot_(std::move(writableRoot)) {}
  explicit RootPathResolver(std::string root) : dataRoot_(root), writableRoot_(std::move(root)) {}
  std::string Resolve(std::string_view name) const override;

 private:
  std::string dataRoot_;
  std::string writableRoot_;
};

}  // namespace league
