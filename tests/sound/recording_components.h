/*
 * Replaces each sound component with a recorder that plays nothing and appends text to one log, so
 * a test can check the order of calls across components. Answers such as idle, busy or playing
 * come from public fields that the test sets; the recorded calls do not change them, except that
 * scheduling and cancelling a task update its pending flag. RecordingComponents owns the log and
 * the recorders and must outlive any dispatching that uses the globals.
 */
#pragma once
// Recording stand-ins for the sound components the dispatcher drives: every
// call becomes one line of a shared log ("cue 67", "rink fade 512 4000", ...).
// Constructing them installs the component globals; the destructor clears them.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_components.h"

namespace sound_test {

using Log = std::vector<std::string>;

// Holds the log by reference, as the other recorders do, so the log has to outlive it. The loads
// field is the answer LoadBank gives for whatever file it is asked to load.
struct RecordingCrowd : sound::WaveBankPlayer {
  explicit RecordingCrowd(Log& l) : log(l) {}
  std::int32_t Command(std::uint32_t command, std::uint32_t value) override;
  bool LoadBank(const std::filesystem::path& file) override;
  void Unload() override { log.push_back("crowd unload"); }
  Log& log;
  bool loads = true;
};

struct RecordingRink : sound::RinkAmbience {
  explicit RecordingRink(Log& l) : log(l) {}
  void Start(std::uint32_t ms) override { log.push_back("rink start " + std::to_string(ms)); }
  void Stop() override { log.push_back("rink stop"); }
  void SetVolume(std::uint16_t v) override { log.push_back("rink volume " + std::to_string(v)); }
  void FadeVolume(std::uint16_t v, std::uint32_t ms) override {
    log.push_back("rink fade " + std::to_string(v) + " " + std::to_string(ms));
  }
  // The 8-bit mode is promoted to int by std::to_string, so mode 1 is logged as the digit 1 and
  // not as a character.
  void SetMode(std::uint8_t mode) override { log.push_back("rink mode " + std::to_string(mode)); }
  Log& log;
};

struct RecordingMusic : sound::MusicPlayer {
  explicit RecordingMusic(Log& l) : log(l) {}
  bool IsPlaying() const override { return playing; }
  // The flag is written as 1 or 0, so track 1 with no stop time and cont true reads "music play 1
  // 0 1". Playing stays as the test left it.
  void Play(std::uint32_t track, std::uint32_t stop_time, bool cont) override {
    log.push_back("music play " + std::to_string(track) + " " + std::to_string(stop_time) + " " + (cont ? "1" : "0"));
  }
  void Stop() override { log.push_back("music stop"); }
  void FadeOut(std::uint32_t ms) override { log.push_back("music fade " + std::to_string(ms)); }
  void SetVolume(std::uint16_t v) override { log.push_back("music volume " + std::to_string(v)); }
  Log& log;
  bool playing = false;
};

struct RecordingAnnouncer : sound::AnnouncerSequencer {
  explicit RecordingAnnouncer(Log& l) : log(l) {}
  bool IsIdle() const override { return idle; }
  // Lets a test present an announcer that is busy and yet does not hold the music back: idle false
  // with waits_for_music true.
  bool LetsMusicStart() const override { return idle || waits_for_music; }
  void Play(const sound::AnnouncerRequest& r, std::uint32_t delay, std::uint32_t flag) override {
    Take("play", r, delay, flag);
  }
  void Queue(const sound::AnnouncerRequest& r, std::uint32_t delay, std::uint32_t flag) override {
    Take("queue", r, delay, flag);
  }
  void Flush() override { log.push_back("announcer flush"); }
  void Stop() override { log.push_back("announcer stop"); }
  void Pause() override { log.push_back("announcer pause"); }
  void Resume() override { log.push_back("announcer resume"); }
  void SetVolume(std::uint16_t v) override { log.push_back("announcer volume " + std::to_string(v)); }
  // The log line shows only the kind, delay and flag, so the whole request is also kept for tests
  // that check its words. Clearing the log leaves requests filled; a test that loops over cases
  // has to clear both.
  void Take(const char* how, const sound::AnnouncerRequest& r, std::uint32_t delay, std::uint32_t flag) {
    requests.push_back(r);
    log.push_back(std::string("announcer ") + how + " kind " + std::to_string(r.kind()) + " delay " +
                  std::to_string(delay) + " flag " + std::to_string(flag));
  }
  Log& log;
  bool idle = true;
  bool waits_for_music = false;  // busy, but its line waits for the music to end
  std::vector<sound::AnnouncerRequest> requests;
};

struct RecordingCommentary : sound::CommentaryPlayer {
  explicit RecordingCommentary(Log& l) : log(l) {}
  bool IsBusy() const override { return busy; }
  void Play(std::uint32_t phrase, std::uint32_t priority) override {
    log.push_back("commentary " + std::to_string(phrase) + " " + std::to_string(priority));
  }
  void Stop() override { log.push_back("commentary stop"); }
  void SetVolume(std::uint16_t v) override { log.push_back("commentary volume " + std::to_string(v)); }
  Log& log;
  bool busy = false;
};

// One object serves two interfaces, and the constructor of RecordingComponents installs it under
// both globals. PlayNext reports success each time.
struct RecordingClips : sound::CrowdClipPlayer, sound::VoiceGroup {
  explicit RecordingClips(Log& l) : log(l) {}
  bool IsPlaying() const override { return playing; }
  void Stop() override { log.push_back("crowdclip stop"); }
  void PlayFromGroup(std::uint32_t group, std::uint16_t v) override {
    log.push_back("crowdclip " + std::to_string(group) + " " + std::to_string(v));
  }
  bool PlayNext() override {
    log.push_back("fireworks");
    return true;
  }
  Log& log;
  bool playing = false;
};

struct RecordingTasks : sound::SoundTasks {
  explicit RecordingTasks(Log& l) : log(l) {}
  bool IsPending(sound::SoundTask task) const override { return pending[static_cast<int>(task)]; }
  void Schedule(sound::SoundTask task, std::uint32_t delay, std::uint32_t argument) override;
  void Cancel(sound::SoundTask task) override;
  void CancelAll() override { log.push_back("cancel all"); }
  Log& log;
  // Indexed by the task's enum value, so every SoundTask value must stay below 5; a larger one
  // would fall outside the array.
  bool pending[5] = {};
};

// Copying is deleted because the recorders refer to this object's log and the globals point at its
// members; a copy's recorders would write to the wrong log.
class RecordingComponents {
 public:
  RecordingComponents();
  ~RecordingComponents();
  RecordingComponents(const RecordingComponents&) = delete;
  RecordingComponents& operator=(const RecordingComponents&) = delete;
  // Only the lines that start with the prefix.
  std::vector<std::string> Lines(const std::string& prefix) const;

  // Declared first so that it is constructed before the recorders bound to it and destroyed after
  // them.
  Log log;
  RecordingCrowd crowd{log};
  RecordingRink rink{log};
  RecordingMusic music{log};
  RecordingAnnouncer announcer{log};
  RecordingCommentary commentary{log};
  RecordingClips clips{log};
  RecordingTasks tasks{log};
};

}  // namespace sound_test
