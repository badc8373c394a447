/*
 * Edits one input line from virtual-key codes, stores output and entered lines, and hands finished
 * lines to the scripter. HandleKey changes the text through SetInput, Append or AppendText, which
 * move cursor_ without writing a terminator, so it finishes with Terminate. Enter echoes the line,
 * stores it and runs it; messages from that run come back through Output into the list that
 * GetLine serves.
 */
#include "core/console_buffer.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/virtual_keys.h"

namespace core {

namespace vk = platform::vk;

void ConsoleBuffer::Output::AddLine(const char* text) {
  platform::Log(text);
  // lines_ has no lock, so text arriving on another thread goes to the log and is not stored here.
  if (std::this_thread::get_id() == buffer_.owner_) buffer_.AddLine(text);
}

ConsoleBuffer::ConsoleBuffer(tObjectScripter* interpreter)
    : interpreter_(interpreter), owner_(std::this_thread::get_id()), clipboard_(&platform::Clipboard::GetText) {
  input_[0] = ']';
  input_[1] = ' ';
  if (interpreter_) interpreter_->SetOutput(&output_);
}

ConsoleBuffer::~ConsoleBuffer() {
  if (interpreter_) interpreter_->SetOutput(nullptr);
}

int ConsoleBuffer::LineCount() { return static_cast<int>(lines_.size()) + 1; }

const char* ConsoleBuffer::GetLine(int i) {
  if (i == static_cast<int>(lines_.size())) {
    // The mark advances per call, not by time: over ten calls blink_ passes 0 to 9, hiding the
    // mark for 0 to 5 and showing it for 6 to 9.
    blink_ = (blink_ + 1) % kBlinkPeriod;
    input_[kPromptLength + cursor_] = blink_ < 6 ? '\0' : '|';
    return input_.data();
  }
  if (i < 0 || i > static_cast<int>(lines_.size())) return "";
  return lines_[static_cast<std::size_t>(i)].text.c_str();
}

void ConsoleBuffer::AddLine(const char* text) { lines_.push_back(ConsoleLine{text ? text : ""}); }

bool ConsoleBuffer::RunningTypedLine() const { return typed_line_ && interpreter_ && interpreter_->depth() == 1; }

void ConsoleBuffer::Terminate() {
  input_[kPromptLength + cursor_] = '\0';
  // The second zero ends the string when GetLine puts '|' over the first. With 1020 characters it
  // lands on index 1023, the last of input_.
  input_[kPromptLength + cursor_ + 1] = '\0';
}

void ConsoleBuffer::SetInput(std::string_view text) {
  cursor_ = 0;
  AppendText(text);
}

// A key that would pass the input's room is ignored.
void ConsoleBuffer::Append(char c) {
  if (cursor_ >= kTextMax) return;
  input_[kPromptLength + cursor_++] = c;
}

// Pasted, recalled and completed texts are cut to the room left; control characters
// (line ends of a pasted text) have no place on one line.
void ConsoleBuffer::AppendText(std::string_view text) {
  for (char c : text) {
    if (cursor_ >= kTextMax) break;
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    input_[kPromptLength + cursor_++] = c;
  }
}

void ConsoleBuffer::Enter() {
  input_[kPromptLength + cursor_] = '\0';
  AddLine(input_.data());
  // Copied before cursor_ returns to 0, since input_text takes its length from cursor_.
  const std::string text = input_text();
  history_.push_back(ConsoleLine{text});
  history_position_ = -1;
  cursor_ = 0;
  Terminate();
  if (!interpreter_) return;
  // The old flag is kept so that an Enter reached from inside a running line does not clear it for
  // the outer one.
  const bool outer = typed_line_;
  typed_line_ = true;
  interpreter_->ExecuteText(text);
  typed_line_ = outer;
}

int ConsoleBuffer::HandleKey(uint32_t key, int down) {
  if (!down) {
    if (key == vk::kShift) shift_ = false;
    return 0;
  }
  if (key == vk::kShift) shift_ = true;
  int taken = 1;
  input_[kPromptLength + cursor_] = '\0';
  switch (key) {
    case vk::kEscape:
      if (completing_) SetInput(completion_saved_);
      break;
    case vk::kTab:
      if (!completing_) {
        completing_ = true;
        // Escape brings this copy back, even after a completion returned null and emptied the
        // input.
        completion_saved_ = input_text().substr(0, kCompletionSaveMax);
        const char* first = interpreter_ ? interpreter_->BeginCompletion(completion_saved_) : nullptr;
        SetInput(first ? first : "");
      } else {
        const char* next = interpreter_ ? interpreter_->NextCompletion() : nullptr;
        SetInput(next ? next : "");
      }
      break;
    case vk::kUp:
    case vk::kPrior:
      if (history_position_ + 1 < static_cast<int>(history_.size())) {
        ++history_position_;
        // Position 0 is the newest entry: with three entries, 0 reads index 2 and 1 reads index 1.
        SetInput(history_[history_.size() - 1 - static_cast<std::size_t>(history_position_)].text);
      }
      break;
    case vk::kDown:
    case vk::kNext:
      if (history_position_ >= 0) {
        --history_position_;
        SetInput(
            history_position_ < 0
                ? std::string_view()
                : std::string_view(history_[history_.size() - 1 - static_cast<std::size_t>(history_position_)].text));
      }
      break;
    case vk::kReturn:
      Enter();
      break;
    case vk::kBack:
      if (cursor_ > 0) --cursor_;
      break;
    case vk::kOem1:
      Append(shift_ ? ':' : ';');
      break;
    case vk::kOemMinus:
      Append(shift_ ? '_' : '-');
      break;
    case vk::kOemPeriod:
      Append('.');
      break;
    case vk::kOem5:
    case vk::kOem2:
      Append('\\');
      break;
    case vk::kShift:
      break;
    default:
      if (key == vk::kOem7 && shift_)
        Append('"');
      else if (key >= 'A' && key <= 'Z')
        Append(static_cast<char>(shift_ ? key : key - 'A' + 'a'));
      else if ((key >= '0' && key <= '9') || key == vk::kSpace)
        Append(static_cast<char>(key));
      else if (key == vk::kInsert && shift_) {
        if (clipboard_) AppendText(clipboard_());
      } else
        taken = 0;
      break;
  }
  // Any other key press, Shift included, ends the cycle, so the next Tab starts from the current
  // text. Key releases returned earlier and leave it going.
  if (key != vk::kTab) completing_ = false;
  Terminate();
  return taken;
}

}  // namespace core
