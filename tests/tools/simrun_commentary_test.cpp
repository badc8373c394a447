// simrun --commentary-trace over a whole broadcast match: every referee's skate to a
// faceoff brings a remark, the twenty-second warning none, every goal exactly one
// topic-20 remark (cued by the director's goal shot), and every remark names a phrase of
// the commentary's archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

// One event the commentary heard: its type, the section it ran (-1 none) and the
// remarks chosen.
struct Heard {
  int type = 0;
  int section = -1;
  std::vector<std::string> remarks;
};

std::vector<Heard> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  std::vector<Heard> heard;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("commentary: event ", 0) == 0) {
      Heard h;
      h.type = std::stoi(line.substr(18));
      const std::size_t at = line.find(" section ");
      if (at != std::string::npos) h.section = std::stoi(line.substr(at + 9));
      heard.push_back(h);
    } else if (line.rfind("commentary:   remark ", 0) == 0 && !heard.empty()) {
      heard.back().remarks.push_back(line.substr(21));
    }
  }
  return heard;
}

TEST(CommentaryTrace, AWholeMatchSpeaksAtFaceoffsAndGoalsAndNeverAnUnknownPhrase) {
  support::ScratchDir scratch;
  const std::string command = "cd '" + scratch.str() + "' && '" + GLACIER_SIMRUN +
                              "' --period-minutes 1 --present --ties-allowed --goal 300:0 --goal 900:1 "
                              "--commentary-trace >trace.txt 2>simrun.log";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<Heard> heard = ReadTrace((scratch / "trace.txt").string());
  int skate_ins = 0, goals = 0, goal_topics = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const Heard& h = heard[i];
    for (const std::string& r : h.remarks) EXPECT_EQ(r.find("unknown"), std::string::npos) << r;
    if (h.type == 220 && h.section == 79) {
      ++skate_ins;
      EXPECT_EQ(h.remarks.size(), 1u) << "event " << i;
    }
    if (h.type == 219) {
      EXPECT_EQ(h.section, 81);
      EXPECT_TRUE(h.remarks.empty());
    }
    if (h.type == 52) ++goals;
    if (h.type == 180 && h.section == 20) {
      // The director's goal shot raises the goal's topic once, after the goal and
      // before anything else of the game.
      ++goal_topics;
      EXPECT_EQ(goal_topics, goals) << "event " << i;
      EXPECT_EQ(h.remarks.size(), 1u) << "event " << i;
    }
  }
  EXPECT_GE(skate_ins, 2);
  EXPECT_GE(goals, 2);
  EXPECT_EQ(goal_topics, goals);
}

}  // namespace
