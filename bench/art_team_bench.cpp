// One team's art as the data build makes it, beside the cost of only writing its pixels.
// BM_TeamArtSet makes team 7's four jerseys (skater and goalie templates and back numbers:
// 12 PNGs), its logo and its scoreboard sheet with o3dtool's team-art code. BM_TeamArtEncode
// writes the same finished pixels (read back from those files once, outside the timing)
// through the PNG and TGA writers alone. BM_TeamArtSet reports its time over the
// baseline's as x_encode, measured in the same run. Goal: at most 2 x the baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "o3d/recipe.h"
#include "o3dtool/team_art.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kLayout = std::string(GLACIER_SOURCE_DIR) + "/data/art/players/team_art.txt";
const std::string kTexts = std::string(GLACIER_SOURCE_DIR) + "/data/league/team_texts.tsv";
constexpr int kTeam = 7;

// A scratch folder of the benchmark's own, gone with it.
struct Scratch {
  Scratch() : path(fs::temp_directory_path() / ("art_team_bench_" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

bool MakeSet(const fs::path& root, std::string* error) {
  std::vector<std::string> sources;
  return o3dtool::WriteTeamArt(kLayout, kTexts, kTeam, root.string(), &sources, error) == 0;
}

struct Picture {
  std::string name;  // relative to the art folder; keeps the extension (the writer's choice)
  o3d::LoosePicture pixels;
};

// The pictures one set wrote, read back.
bool ReadSet(const fs::path& root, std::vector<Picture>* out, std::string* error) {
  for (const auto& entry : fs::recursive_directory_iterator(root / "art")) {
    if (!entry.is_regular_file()) continue;
    Picture p;
    p.name = fs::relative(entry.path(), root / "art").string();
    if (!o3d::ReadPictureFile(entry.path().string(), &p.pixels.width, &p.pixels.height, &p.pixels.argb, error))
      return false;
    out->push_back(std::move(p));
  }
  return !out->empty();
}

bool EncodeSet(const std::vector<Picture>& set, const fs::path& root, std::string* error) {
  for (const Picture& p : set) {
    const fs::path path = root / p.name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!o3d::WriteLoosePicture(path.string(), p.pixels, error)) return false;
  }
  return true;
}

// One set made and read back before the timing; false (the benchmark skipped) on failure.
bool Prepare(benchmark::State& state, const Scratch& scratch, std::vector<Picture>* set) {
  std::string error;
  if (MakeSet(scratch.path / "set", &error) && ReadSet(scratch.path / "set", set, &error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_TeamArtSet(benchmark::State& state) {
  Scratch scratch;
  std::string error;
  std::vector<Picture> set;
  if (!Prepare(state, scratch, &set)) return;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    if (!MakeSet(scratch.path / "set", &error)) state.SkipWithError(error.c_str());
  }
  const double made = std::chrono::duration<double>(Clock::now() - start).count();
  const Clock::time_point encode_start = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) EncodeSet(set, scratch.path / "plain", &error);
  const double encoded = std::chrono::duration<double>(Clock::now() - encode_start).count();
  state.counters["pictures"] = static_cast<double>(set.size());
  state.counters["x_encode"] = made / encoded;
}
BENCHMARK(BM_TeamArtSet)->Unit(benchmark::kMillisecond);

void BM_TeamArtEncode(benchmark::State& state) {
  Scratch scratch;
  std::string error;
  std::vector<Picture> set;
  if (!Prepare(state, scratch, &set)) return;
  for (auto _ : state) {
    if (!EncodeSet(set, scratch.path / "plain", &error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_TeamArtEncode)->Unit(benchmark::kMillisecond);

}  // namespace
