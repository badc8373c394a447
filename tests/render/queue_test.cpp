#include "render/scene_command_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_for.h"

namespace render {
namespace {

using support::WaitFor;

// A renderer that writes what happens to it into a journal.
class JournalRenderer : public HockeyRenderer {
 public:
  explicit JournalRenderer(std::vector<std::string>* journal) : journal_(journal) {}
  void Init(const RendererInit& init) override { journal_->push_back("init " + init.driver); }
  void Release() override { journal_->push_back("release"); }
  void Frame() override { journal_->push_back("frame"); }
  intptr_t HandleWindowMessage(void*, uint32_t message, uintptr_t, intptr_t) override {
    journal_->push_back("message " + std::to_string(message));
    return 7;
  }
  std::vector<std::string>* journal() { return journal_; }

 private:
  std::vector<std::string>* journal_;
};

// Writes its label into the renderer's journal; optionally queues a follower.
class LabelCommand : public SceneCommand {
 public:
  LabelCommand(std::string* label, bool queue_follower) : label_(label), queue_follower_(queue_follower) {}
  void Apply(HockeyRenderer* renderer) override {
    static_cast<JournalRenderer*>(renderer)->journal()->push_back(*label_);
    if (queue_follower_) {
      static std::string follower = "follower";
      PostSceneCommand<LabelCommand>(&follower, false);
    }
  }

 private:
  std::string* label_;
  bool queue_follower_;
};

struct alignas(16) WideCommand : SceneCommand {
  void Apply(HockeyRenderer*) override {}
  float matrix[12] = {};
};

class RoundingCommand : public SceneCommand {
 public:
  explicit RoundingCommand(long* out) : out_(out) {}
  void Apply(HockeyRenderer*) override {
    volatile float value = 2.7f;
    *out_ = std::lrintf(value);
  }

 private:
  long* out_;
};

class QueueTest : public testing::Test {
 protected:
  QueueTest() : queue(std::make_unique<JournalRenderer>(&journal)) {}
  std::vector<std::string> journal;
  SceneCommandQueue queue;
};

std::string kA = "A", kB = "B", kC = "C";

}  // namespace

using Queue = QueueTest;

TEST_F(Queue, CommandsRunInQueueOrderAfterTheFrameAndTheArenaIsReused) {
  PostSceneCommand<LabelCommand>(&kA, false);
  PostSceneCommand<LabelCommand>(&kB, false);
  PostSceneCommand<LabelCommand>(&kC, false);
  queue.DrawFrame();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "A", "B", "C"}));
  EXPECT_EQ(queue.commands().count(), 0u);
  platform::CriticalSectionGuard guard(queue.lock());
  EXPECT_EQ(AllocSceneCommand(16), g_SceneCommandArena->first_block_data());
}

TEST_F(Queue, CommandQueuedWhileExecutingRunsInTheSamePass) {
  PostSceneCommand<LabelCommand>(&kA, true);
  PostSceneCommand<LabelCommand>(&kB, false);
  queue.ExecuteQueued();
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B", "follower"}));
  EXPECT_EQ(queue.commands().count(), 0u);
}

TEST_F(Queue, PreExecuteHookRunsFirstAndWhatItQueuesRunsInThatPass) {
  static std::vector<std::string>* hook_journal;
  hook_journal = &journal;
  queue.SetPreExecuteHook([](SceneCommandQueue*) {
    hook_journal->push_back("hook");
    PostSceneCommand<LabelCommand>(&kC, false);
  });
  PostSceneCommand<LabelCommand>(&kA, false);
  queue.ExecuteQueued();
  EXPECT_EQ(journal, (std::vector<std::string>{"hook", "A", "C"}));
}

TEST_F(Queue, CommandsAreAlignedForTheirType) {
  PostSceneCommand<LabelCommand>(&kA, false);  // leaves the arena at an odd multiple of 4
  for (int i = 0; i < 3; ++i) {
    WideCommand* wide = PostSceneCommand<WideCommand>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 16, 0u);
  }
  queue.ExecuteQueued();
}

TEST_F(Queue, FrameConvertsFloatsTowardZeroOnTheWindowThread) {
  long converted = 0;
  PostSceneCommand<RoundingCommand>(&converted);
  queue.DrawFrame();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(converted, 2);
}

TEST_F(Queue, SyncSceneReturnsOnlyAfterEarlierCommandsRan) {
  std::atomic<bool> synced{false};
  std::vector<std::string> seen_at_return;
  std::thread game([&] {
    PostSceneCommand<LabelCommand>(&kA, false);
    PostSceneCommand<LabelCommand>(&kB, false);
    const bool ok = SyncScene();
    seen_at_return = journal;  // the window thread is done with the journal by now
    synced = ok;
  });
  // The window thread's loop.
  while (!synced) {
    queue.ExecuteQueued();
    std::this_thread::yield();
  }
  game.join();
  EXPECT_EQ(seen_at_return, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Queue, SyncSceneGivesUpWhenSyncsEnd) {
  std::atomic<int> result{-1};
  std::thread game([&] { result = SyncScene() ? 1 : 0; });
  ASSERT_TRUE(WaitFor([&] {
    platform::CriticalSectionGuard guard(queue.lock());
    return queue.commands().count() == 1;  // the marker is queued; nobody executes it
  }));
  queue.EndSyncs();
  game.join();
  EXPECT_EQ(result.load(), 0);
  queue.ExecuteQueued();  // the late marker runs harmlessly
  EXPECT_FALSE(SyncScene());  // later syncs give up at once
}

TEST_F(Queue, RendererIsReleasedOnceAndThenHearsNoMessages) {
  queue.InitRenderer(nullptr, nullptr, "oddi/oddisftr", 640, 480, 16, 1, 1, 1);
  EXPECT_EQ(queue.HandleWindowMessage(nullptr, 0x100, 0, 0), 7);
  queue.ReleaseRenderer();
  queue.ReleaseRenderer();
  EXPECT_EQ(queue.HandleWindowMessage(nullptr, 0x101, 0, 0), 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"init oddi/oddisftr", "message 256", "release"}));
  queue.InitRenderer(nullptr, nullptr, "oddi/oddiglr", 800, 600, 16, 1, 1, 1);
  EXPECT_FALSE(queue.released());
}

// A batch: what the batching thread posts waits until the batch ends and then runs in
// its order; another thread's commands run meanwhile; the arena holding the batch is not
// handed out again until the batch has run.
TEST_F(Queue, ABatchRunsWholeAfterItEndsAndKeepsItsArena) {
  std::string outer = "outer", inner = "inner", other = "other";
  {
    SceneCommandBatch batch;
    PostSceneCommand<LabelCommand>(&outer, false);
    ASSERT_TRUE(queue.BeginBatch());  // nested: its end queues nothing yet
    PostSceneCommand<LabelCommand>(&inner, false);
    queue.EndBatch();
    std::thread([&] {
      EXPECT_FALSE(queue.BeginBatch()) << "one thread batches at a time";
      PostSceneCommand<LabelCommand>(&other, false);
      queue.EndBatch();  // without a batch of its own: nothing
    }).join();
    queue.ExecuteQueued();
    EXPECT_EQ(journal, (std::vector<std::string>{"other"}));
    EXPECT_EQ(queue.held_count(), 2u);
    platform::CriticalSectionGuard guard(queue.lock());
    EXPECT_NE(AllocSceneCommand(16), g_SceneCommandArena->first_block_data())
        << "the arena was rewound under the held commands";
  }
  EXPECT_EQ(queue.held_count(), 0u);
  queue.ExecuteQueued();
  EXPECT_EQ(journal, (std::vector<std::string>{"other", "outer", "inner"}));
  platform::CriticalSectionGuard guard(queue.lock());
  EXPECT_EQ(AllocSceneCommand(16), g_SceneCommandArena->first_block_data());
}

// A sync inside a batch runs what the batch held before it (and does not wait for ever);
// what comes after the sync is held again until the batch ends.
TEST_F(Queue, SyncSceneInsideABatchRunsWhatTheBatchHeld) {
  std::atomic<bool> synced{false}, done{false};
  std::vector<std::string> seen_at_sync;
  std::thread game([&] {
    SceneCommandBatch batch;
    PostSceneCommand<LabelCommand>(&kA, false);
    synced = SyncScene();
    seen_at_sync = journal;
    PostSceneCommand<LabelCommand>(&kB, false);
    EXPECT_EQ(queue.held_count(), 1u);
    done = true;
  });
  while (!done) {
    queue.ExecuteQueued();
    std::this_thread::yield();
  }
  game.join();
  queue.ExecuteQueued();
  EXPECT_TRUE(synced.load());
  EXPECT_EQ(seen_at_sync, (std::vector<std::string>{"A"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
}

// A flush inside a batch (a modal loop within a tick) runs what the batch held so far;
// what follows is held again until the batch ends. Another thread's flush touches nothing.
TEST_F(Queue, AFlushInsideABatchRunsWhatItHeldAndGoesOnHolding) {
  {
    SceneCommandBatch batch;
    PostSceneCommand<LabelCommand>(&kA, false);
    std::thread([] { FlushSceneBatch(); }).join();
    EXPECT_EQ(queue.held_count(), 1u);
    FlushSceneBatch();
    PostSceneCommand<LabelCommand>(&kB, false);
    queue.ExecuteQueued();
    EXPECT_EQ(journal, (std::vector<std::string>{"A"}));
    EXPECT_EQ(queue.held_count(), 1u);
  }
  queue.ExecuteQueued();
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
}

TEST(QueueBatch, WithoutAQueueABatchDoesNothing) {
  ASSERT_EQ(g_SceneCommandQueue, nullptr);
  SceneCommandBatch batch;
  EXPECT_FALSE(SyncScene());
}

TEST(PointerArray, KeepsOneSpareSlotAndDoublesAt1023) {
  PointerArray list;
  struct Nothing : SceneCommand {
    void Apply(HockeyRenderer*) override {}
  } command;
  EXPECT_EQ(list.Append(nullptr), 0u);
  for (uint32_t i = 1; i <= 1022; ++i) list.Append(&command);
  EXPECT_EQ(list.Append(&command), 1023u);  // the 1023rd fits without growth
  EXPECT_EQ(list.capacity(), 1024u);
  EXPECT_EQ(list.Append(&command), 1024u);
  EXPECT_EQ(list.capacity(), 2048u);
  EXPECT_EQ(list.GetAt(1023), &command);
  EXPECT_EQ(list.GetAt(1024), nullptr);
  list.ExecuteAll();
  EXPECT_EQ(list.count(), 0u);
}

}  // namespace render
