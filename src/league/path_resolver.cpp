#include "league/path_resolver.h"

namespace league {

std::string RootPathResolver::Resolve(std::string_view name) const {
  std::string rel(name);
  for (char& c : rel)
    if (c == '\\') c = '/';
  if (rel.empty() || rel.front() == '/') return {};
  // Refuse any ".." component: a league name never leaves its root.
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    if (rel.compare(start, end - start, "..") == 0 && end - start == 2) return {};
    start = end + 1;
  }
  const bool isSave = rel.compare(0, 6, "saves/") == 0;
  const std::string& root = isSave ? writableRoot_ : dataRoot_;
  if (root.empty()) return rel;
  return root.back() == '/' ? root + rel : root + "/" + rel;
}

}  // namespace league
