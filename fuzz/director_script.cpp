// Bytes as a director script image: verified at load level, and when it verifies, every
// sequence runs on a base and a timed player with random events, waits and answers drawn
// from the tail of the input. Every run must end within the step bound. The log is quiet:
// each refused image logs a line, about 10 MB a minute of a long run's output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/evt_man.h"
#include "platform/log.h"
#include "present/director_code.h"
#include "present/director_player.h"

namespace {

class FuzzHost : public present::DirectorHost {
 public:
  FuzzHost(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  core::EvtMan* Bus() override { return &bus_; }
  core::GameEventRecord& CurrentEvent() override { return current_; }
  std::uint8_t ResolveSubject(std::uint32_t) override { return Next(); }
  std::uint8_t SpareByte(std::uint32_t) override { return 255; }
  std::uint8_t StoryPlayer(int) override { return Next(); }
  void ClearSeen(int) override {}
  bool MatchCondition(std::uint8_t, std::uint8_t) override { return Next() & 1; }
  bool IsNetClient() override { return Next() & 1; }
  bool IsNetServer() override { return false; }
  void SendToPeers(const core::GameEvent&) override {}
  std::uint32_t RandomRange(std::uint32_t n) override { return n != 0 ? Next() % n : 0; }
  std::uint8_t& SkipFlag() override { return skip_; }
  void LogOnce(const char*) override {}
  std::uint8_t Next() { return size_ != 0 ? data_[at_++ % size_] : 0; }
  void Flush() {
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  core::EvtMan bus_;
  core::GameEventRecord current_;
  std::uint8_t skip_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::SetLogQuiet(true);
  std::vector<std::uint8_t> bytes(data, data + size);
  (void)present::VerifyDirectorScript(bytes, present::VerifyLevel::kStrict);
  present::DirectorScript script;
  if (!script.Load(bytes, "fuzz input")) return 0;
  const std::size_t index = script.image()[0] | (script.image()[1] << 8);
  FuzzHost host(data, size);
  for (std::uint16_t id = 0; id <= present::kSequenceCount; ++id) {
    present::SequencePlayer base(&host);
    present::TimedSequencePlayer timed(&host);
    for (present::SequencePlayer* p : {&base, static_cast<present::SequencePlayer*>(&timed)}) {
      p->SetImage(script.image(), index);
      p->Give(id);
      p->Start();
      // Resume the waits a few times, as events and frames would.
      for (int resume = 0; resume < 8 && p->state != present::kPlayerIdle && p->state != present::kPlayerError;
           ++resume) {
        p->state = present::kPlayerRunning;
        p->Step();
        host.Flush();
      }
      host.Flush();
      if (timed.TakeDue(host.Next())) {
        timed.state = present::kPlayerRunning;
        timed.Step();
        host.Flush();
      }
    }
  }
  return 0;
}
