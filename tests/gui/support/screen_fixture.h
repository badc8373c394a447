#pragma once
// The fixture of the screen engine tests: a fresh engine context over a TestVariableTable,
// a sound hook that records what is played, and helpers that add recording nodes to the
// registry. TearDown destroys the context and puts the previous sound hook back.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "support/recording_node.h"
#include "support/test_variables.h"

namespace gui_test {

class ScreenEngineTest : public ::testing::Test {
 protected:
  struct Sound {
    std::uint32_t event, param;
    bool operator==(const Sound&) const = default;
  };

  void SetUp() override {
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(gui::g_ScreenContext, nullptr);
    context = gui::ScreenEngine::CreateContext(&table);
    previous_hook = gui::ScreenEngine::SetSoundHook([this](std::uint32_t event, std::uint32_t param) {
      sounds.push_back({event, param});
    });
  }
  void TearDown() override {
    gui::ScreenEngine::DestroyContext();
    gui::ScreenEngine::SetSoundHook(std::move(previous_hook));
  }

  RecordingNode* AddNode(std::uint16_t id, std::uint16_t screen, std::uint16_t kind = gui::kKindPlain,
                         int* deleted = nullptr) {
    auto* node = new RecordingNode(kind, deleted);
    context->nodes.Add(id, screen, node);
    return node;
  }

  TestVariableTable table;
  gui::ScreenEngineContext* context = nullptr;
  std::vector<Sound> sounds;
  gui::ScreenSoundHook previous_hook;
};

}  // namespace gui_test
