/*
 * Writes the longer recording methods' calls to the shared log and installs or clears the
 * component globals. Tests compare these lines as exact strings, so a change of wording or spacing
 * here breaks their expectations.
 */
#include "recording_components.h"

namespace sound_test {

namespace {
// Any task not named above, a newly added one included, is logged as "rinkmusic".
const char* TaskName(sound::SoundTask task) {
  switch (task) {
    case sound::SoundTask::kSoundClock:
      return "clock";
    case sound::SoundTask::kRinkMusicRetry:
      return "retry";
    case sound::SoundTask::kCrowdClip:
      return "crowdclip";
    case sound::SoundTask::kReactionEffect:
      return "reaction";
    default:
      return "rinkmusic";
  }
}
}  // namespace

// A zero value is logged as a cue: 67 with 0 gives "cue 67", while 24 with 3000 gives "crowd 24
// 3000".
std::int32_t RecordingCrowd::Command(std::uint32_t command, std::uint32_t value) {
  log.push_back(value == 0 ? "cue " + std::to_string(command)
                           : "crowd " + std::to_string(command) + " " + std::to_string(value));
  // Echoing the command lets a test see that the dispatcher passes the crowd bank's result on.
  return static_cast<std::int32_t>(command);
}

bool RecordingCrowd::LoadBank(const std::filesystem::path& file) {
  log.push_back("crowd load " + file.filename().string());
  return loads;
}

// Nothing runs the task, so it stays pending until Cancel or the test clears the flag.
void RecordingTasks::Schedule(sound::SoundTask task, std::uint32_t delay, std::uint32_t argument) {
  pending[static_cast<int>(task)] = true;
  log.push_back(std::string("task ") + TaskName(task) + " " + std::to_string(delay) + " " + std::to_string(argument));
}

void RecordingTasks::Cancel(sound::SoundTask task) {
  pending[static_cast<int>(task)] = false;
  log.push_back(std::string("cancel ") + TaskName(task));
}

RecordingComponents::RecordingComponents() {
  sound::g_lpCrowdBank = &crowd;
  sound::pRink = &rink;
  sound::g_lpMusicPlayer = &music;
  sound::pAnnouncer = &announcer;
  sound::pCommentary = &commentary;
  sound::pCrowdClips = &clips;
  sound::pExplodeVoices = &clips;
  sound::g_SoundTasks = &tasks;
}

// The globals become null rather than regaining earlier values, so two instances must not overlap.
RecordingComponents::~RecordingComponents() {
  sound::g_lpCrowdBank = nullptr;
  sound::pRink = nullptr;
  sound::g_lpMusicPlayer = nullptr;
  sound::pAnnouncer = nullptr;
  sound::pCommentary = nullptr;
  sound::pCrowdClips = nullptr;
  sound::pExplodeVoices = nullptr;
  sound::g_SoundTasks = nullptr;
}

// Matches only at the start of a line and keeps call order; "crowd" also picks up "crowdclip"
// lines.
std::vector<std::string> RecordingComponents::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace sound_test
