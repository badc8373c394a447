// The game's speech cache: written at the arena set's load for the two dressed
// teams into the user's cache folder, through a temporary file and a rename; a
// link in its place is replaced, never followed; when it cannot be written the
// name archive stays in use. Goalies (speech ids 2001-2120) are cached too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "core/core_file.h"
#include "core/data_files.h"
#include "core/sound_lock.h"
#include "game/match_league.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "sound/announcer.h"
#include "sound/sound_components.h"
#include "sound/sound_manager.h"
#include "support/roster_record_builder.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "tympan/anc_file.h"
#include "tympan/clip_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"

namespace sound {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A tiny WAVE image whose data byte tells the phrases apart.
Bytes Wave(std::uint8_t mark) {
  Bytes w = {'R', 'I', 'F', 'F', 38,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
             16,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56, 0,   0,   0x22, 0x56, 0,   0,
             1,   0,   8,   0,   'd', 'a', 't', 'a', 2,    0,    0,   0,   mark, mark};
  return w;
}

void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes Archive(const std::vector<std::uint16_t>& ids) {
  std::vector<tympan::AncPhrase> phrases;
  std::vector<Bytes> blocks;
  for (const std::uint16_t id : ids) {
    phrases.push_back({id, 0, static_cast<std::uint32_t>(blocks.size())});
    blocks.push_back(Wave(static_cast<std::uint8_t>(id)));
  }
  Bytes out;
  std::string error;
  EXPECT_TRUE(tympan::anc::Build(false, phrases, blocks, &out, &error)) << error;
  return out;
}

class SpeechCache : public ::testing::Test {
 protected:
  void SetUp() override {
    startup_ = core::DataFileLocator::StartupDir();
    data_root_ = core::DataFileLocator::DataRoot();
    core::DataFileLocator::RecordStartup((scratch_ / "data").string(), "");
    previous_backend_ = core::SelectedFileBackend();
    core::InitFileSystem();
    saved_clips_ = g_lpClipPlr;
    g_lpClipPlr = &clips_;
    saved_error_ = g_SoundError.load();
    const game::MatchLeague& league = game::CurrentMatchLeague();
    home_ = static_cast<std::uint32_t>(league.TeamIdForSide(0));
    away_ = static_cast<std::uint32_t>(league.TeamIdForSide(1));
    // The name archive: the teams' names and players 7 and 2100 in both sets, and
    // a player of neither team.
    Write(scratch_ / "data" / "sound" / "qsann0.anc", Archive({6001}));
    Write(scratch_ / "data" / "sound" / "qscom0.anc", Archive({}));
    Write(scratch_ / "data" / "sound" / "qsann1.anc",
          Archive({7, 99, 2100, 2442, 4535, static_cast<std::uint16_t>(4871 + home_),
                   static_cast<std::uint16_t>(4919 + away_)}));
    // Each team dresses one player: a skater with speech id 7, a goalie with 2100.
    const std::int32_t ids[2] = {7, 2100};
    for (int side = 0; side < 2; ++side) {
      teams_[side] = std::make_unique<game::Team>(static_cast<std::uint8_t>(side));
      game::Team& team = *teams_[side];
      for (auto*& entry : team.roster) {
        delete entry;
        entry = nullptr;
      }
      simtest::RosterRecordBuilder record;
      record.PlayerId(ids[side]);
      if (side == 1) record.Goalie();
      records_[side] = record.bytes();
      team.roster[0] = new game::TeamRosterEntry(0, &team, game::GamePlayerRecord(records_[side].data()));
      team.roster_count = 1;
      game::g_Teams[side] = &team;
    }
  }
  void TearDown() override {
    LoadAnnouncer(false);
    LoadVivedaz(false);
    game::g_Teams[0] = game::g_Teams[1] = nullptr;
    g_lpClipPlr = saved_clips_;
    g_SoundError = saved_error_;
    if (previous_backend_) {
      core::InitFileSystem(previous_backend_);
    } else {
      core::ShutdownFileSystem();
    }
    core::DataFileLocator::RecordStartup(startup_, data_root_);
  }
  fs::path Folder() const { return scratch_ / "cache" / "glacier" / "temp"; }
  // The archive that answers a phrase ("" for none).
  static std::string Source(std::uint32_t id) {
    tympan::AnnouncerArchive* archive = nullptr;
    return g_lpVivEdaz->FindPhrase(id, &archive) ? archive->path : std::string();
  }
  void Load() {
    ASSERT_TRUE(LoadVivedaz(true));
    ASSERT_TRUE(LoadAnnouncer(true));
    ASSERT_NE(g_lpVivEdaz, nullptr);
  }

  support::ScratchDir scratch_;
  support::ScopedEnv cache_home_{"XDG_CACHE_HOME", (scratch_ / "cache").c_str()};
  tympan::SoundDevice device_;
  tympan::IoService io_;
  tympan::ClipPlayerManager clips_{device_, io_};
  std::unique_ptr<game::Team> teams_[2];
  std::array<std::uint8_t, game::GamePlayerRecord::kSize> records_[2];
  std::uint32_t home_ = 0, away_ = 0;

 private:
  std::string startup_, data_root_;
  core::FileBackend* previous_backend_ = nullptr;
  tympan::ClipPlayerManager* saved_clips_ = nullptr;
  std::uint8_t saved_error_ = 0;
};

// The cache of the two teams heads the list: both sets of the skater and of the
// goalie (2100, 4535) and the teams' names; the name archive has left the list.
// The folder is private (0700), the file 0600, and no temporary file remains.
TEST_F(SpeechCache, WrittenThroughARenameIntoThePrivateFolder) {
  Load();
  const std::string cache = (Folder() / "cache0.anc").string();
  for (const std::uint32_t id : {7u, 2442u, 2100u, 4535u, 4871 + home_, 4919 + away_})
    EXPECT_EQ(Source(id), cache) << id;
  EXPECT_EQ(Source(99), "") << "a player of neither team";
  EXPECT_EQ(Source(6001), "sound/qsann0.anc");
  struct stat st {};
  ASSERT_EQ(stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(cache.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Folder())) files += entry.path().filename() != "cache0.anc" ? 100 : 1;
  EXPECT_EQ(files, 1) << "only the cache";
}

// A link named cache0.anc is replaced by the cache; the file it pointed at is untouched.
TEST_F(SpeechCache, ALinkInItsPlaceIsReplacedNotFollowed) {
  fs::create_directories(Folder());
  const fs::path victim = scratch_ / "victim.txt";
  Write(victim, Bytes{'k', 'e', 'e', 'p'});
  fs::create_symlink(victim, Folder() / "cache0.anc");
  Load();
  EXPECT_FALSE(fs::is_symlink(Folder() / "cache0.anc"));
  EXPECT_EQ(Source(2100), (Folder() / "cache0.anc").string());
  EXPECT_EQ(fs::file_size(victim), 4u);
}

// When the cache cannot be written (a folder in its place; a read-only folder for
// anyone but root; no cache folder at all) the names are read from the name archive.
TEST_F(SpeechCache, UnwritableCacheLeavesTheNameArchiveInUse) {
  fs::create_directories(Folder() / "cache0.anc");
  Load();
  EXPECT_EQ(Source(2100), "sound/qsann1.anc");
  EXPECT_EQ(Source(6001), "sound/qsann0.anc");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Folder())) files += entry.path().filename() != "cache0.anc" ? 1 : 0;
  EXPECT_EQ(files, 0) << "the temporary file was removed";
  LoadAnnouncer(false);
  LoadVivedaz(false);

  fs::remove_all(Folder());
  fs::create_directories(Folder());
  fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  Load();
  if (geteuid() != 0) {
    EXPECT_EQ(Source(2100), "sound/qsann1.anc");
  }
  fs::permissions(Folder(), fs::perms::owner_all);
  LoadAnnouncer(false);
  LoadVivedaz(false);

  fs::remove_all(scratch_ / "cache");
  Write(scratch_ / "cache", Bytes{'x'});  // the cache home is a file: no folder can be made
  Load();
  EXPECT_EQ(Source(4535), "sound/qsann1.anc");
}

}  // namespace
}  // namespace sound
