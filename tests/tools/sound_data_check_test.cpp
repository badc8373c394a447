// sound_data_check: the built sound set has nothing missing; a data tree with a
// crowd clip gone and a track renamed to another case names the clip alone and
// fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct CheckRun {
  int status = -1;
  std::string out;
};

CheckRun Check(const support::ScratchDir& scratch, const fs::path& data) {
  const fs::path out = scratch / "out.txt";
  const std::string command =
      std::string("'") + GLACIER_SOUND_DATA_CHECK + "' '" + data.string() + "' >'" + out.string() + "' 2>/dev/null";
  CheckRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(out);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

// A copy of a folder made of links to its files, so the test can take files
// away or rename them without copying the sound set.
void LinkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    if (e.is_directory()) {
      LinkTree(e.path(), to / e.path().filename());
    } else {
      fs::create_symlink(e.path(), to / e.path().filename());
    }
  }
}

TEST(SoundDataCheck, TheBuiltSetMissesNothing) {
  support::ScratchDir scratch;
  const CheckRun run = Check(scratch, GLACIER_DATA_DIR);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* category : {"sets: ", "crowd: ", "clips: 65 checked", "music: ", "speech: ", "commentary: "})
    EXPECT_NE(run.out.find(category), std::string::npos) << category << "\n" << run.out;
  EXPECT_NE(run.out.find("\nmissing: 0\n"), std::string::npos) << run.out;
}

TEST(SoundDataCheck, AMissingClipIsNamedAndAnotherCaseIsFound) {
  support::ScratchDir scratch;
  const fs::path data = scratch / "data";
  LinkTree(fs::path(GLACIER_DATA_DIR) / "sound", data / "sound");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "database", data / "database");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "scripts", data / "scripts");
  fs::remove(data / "sound" / "crowd" / "fruclp07.wav");
  fs::rename(data / "sound" / "music" / "music47.wav", data / "sound" / "music" / "Music47.wav");
  const CheckRun run = Check(scratch, data);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("missing: sound\\crowd\\fruclp07.wav"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("music47"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nmissing: 1\n"), std::string::npos) << run.out;
}

// The speech walk asks the announcer for every phrase it can say: with the names'
// archive swapped for one that holds other phrases, each player's name is missed by id.
TEST(SoundDataCheck, PhrasesTheAnnouncerCanAskForAreEachFound) {
  support::ScratchDir scratch;
  const fs::path data = scratch / "data";
  LinkTree(fs::path(GLACIER_DATA_DIR) / "sound", data / "sound");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "database", data / "database");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "scripts", data / "scripts");
  fs::remove(data / "sound" / "qsann1.anc");
  fs::create_symlink(fs::path(GLACIER_DATA_DIR) / "sound" / "qscom0.anc", data / "sound" / "qsann1.anc");
  const CheckRun run = Check(scratch, data);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("missing: announcer phrase 1\n"), std::string::npos) << run.out.substr(0, 2000);
  EXPECT_NE(run.out.find("missing: announcer phrase 2436\n"), std::string::npos);
  // The announcer's own lines are all there still.
  for (const char* held : {"phrase 4871\n", "phrase 6001\n", "phrase 6099\n", "phrase 6299\n"})
    EXPECT_EQ(run.out.find(held), std::string::npos) << held;
  // Without the league the names cannot be walked: that is a miss, not a pass.
  fs::remove_all(data / "database");
  fs::remove(data / "sound" / "qsann1.anc");
  fs::create_symlink(fs::path(GLACIER_DATA_DIR) / "sound" / "qsann1.anc", data / "sound" / "qsann1.anc");
  const CheckRun bare = Check(scratch, data);
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.out.find("missing: the league: "), std::string::npos) << bare.out;
}

// The commentary's script is checked against the commentator's archive: with it swapped
// for the announcer's, every remark's phrase is named; without the script, that is named.
TEST(SoundDataCheck, TheCommentaryScriptsRemarksAreEachFound) {
  support::ScratchDir scratch;
  const fs::path data = scratch / "data";
  LinkTree(fs::path(GLACIER_DATA_DIR) / "sound", data / "sound");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "database", data / "database");
  LinkTree(fs::path(GLACIER_DATA_DIR) / "scripts", data / "scripts");
  fs::remove(data / "sound" / "qscom0.anc");
  fs::create_symlink(fs::path(GLACIER_DATA_DIR) / "sound" / "qsann0.anc", data / "sound" / "qscom0.anc");
  const CheckRun run = Check(scratch, data);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("is not in the commentary's archive\n"), std::string::npos) << run.out.substr(0, 2000);
  EXPECT_EQ(run.out.find("says nothing"), std::string::npos) << "the script's sections are all there";
  fs::remove_all(data / "scripts");
  const CheckRun bare = Check(scratch, data);
  EXPECT_NE(bare.out.find("color.gam: does not load"), std::string::npos) << bare.out;
}

}  // namespace
