#pragma once
// The developer console's text: the output lines, the input line the player edits with
// the keyboard (typing at the end, Backspace, history, clipboard paste, Tab completion),
// and the running of an entered line through the object scripter. While it exists the
// buffer is also where the scripter's messages show (they still go to the log). Window
// thread only; the overlay that draws it lives with the renderer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/object_scripter.h"

namespace core {

// One line of text: an output line or a history entry.
struct ConsoleLine {
  std::string text;
};

// What the overlay asks of a console's text.
class ConsoleBufferBase {
 public:
  virtual ~ConsoleBufferBase() = default;
  // The output lines plus the input line.
  virtual int LineCount() = 0;
  // Line i, the oldest output line first and the input line last; "" past the end.
  virtual const char* GetLine(int i) = 0;
  // A key's virtual-key code going down or up; 1 when the buffer took it.
  virtual int HandleKey(uint32_t key, int down) = 0;
  // A notice with one value; this console has no use for it.
  virtual void Notify(int32_t /*value*/) {}
  virtual void AddLine(const char* text) = 0;
};

class ConsoleBuffer : public ConsoleBufferBase {
 public:
  static constexpr std::size_t kInputSize = 1024;
  static constexpr std::size_t kTextMax = 1020;           // characters of edited text
  static constexpr std::size_t kCompletionSaveMax = 255;  // characters kept when completion starts
  static constexpr int kBlinkPeriod = 10;

  // The buffer becomes the scripter's output until it is destroyed.
  explicit ConsoleBuffer(tObjectScripter* interpreter);
  ~ConsoleBuffer() override;
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

  int LineCount() override;
  const char* GetLine(int i) override;
  int HandleKey(uint32_t key, int down) override;
  void AddLine(const char* text) override;

  // Where a paste comes from (the desktop clipboard unless a test gives another).
  void SetClipboardSource(std::function<std::string()> source) { clipboard_ = std::move(source); }
  // True while a line entered at the console runs, and not in what that line starts
  // (aliases, exec files, bound texts): the scripter's nesting depth is then 1.
  bool RunningTypedLine() const;

  // The edited text without prompt and cursor mark.
  std::string input_text() const { return std::string(input_.data() + kPromptLength, cursor_); }
  tObjectScripter* interpreter() const { return interpreter_; }

 private:
  static constexpr std::size_t kPromptLength = 2;  // "] "

  // Forwards the scripter's messages to the log and, on the buffer's thread, to the buffer.
  class Output : public ScriptOutput {
   public:
    explicit Output(ConsoleBuffer& buffer) : buffer_(buffer) {}
    void AddLine(const char* text) override;

   private:
    ConsoleBuffer& buffer_;
  };

  void SetInput(std::string_view text);
  void Append(char c);
  void AppendText(std::string_view text);
  void Terminate();
  void Enter();

  tObjectScripter* interpreter_;
  Output output_{*this};
  std::thread::id owner_;
  int blink_ = 0;
  std::vector<ConsoleLine> lines_;    // oldest first
  std::vector<ConsoleLine> history_;  // oldest first; position counts from the newest
  int history_position_ = -1;         // -1: no entry selected
  std::array<char, kInputSize> input_{};
  std::size_t cursor_ = 0;
  bool completing_ = false;
  std::string completion_saved_;
  bool shift_ = false;
  bool typed_line_ = false;
  std::function<std::string()> clipboard_;
};

}  // namespace core
