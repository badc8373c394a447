#pragma once
// Modal OK/Cancel error boxes. Without a way to show one (SDL's dummy video driver, no
// display, or a call from a thread other than the window thread) the text is logged and
// the answer is Cancel, so an unattended run stops at the first fatal report.
#include <functional>
#include <string>

namespace platform {

enum class ErrorBoxAnswer { kOk, kCancel };

// Shows `text` in a box captioned `caption` with OK and Cancel (Cancel the default).
ErrorBoxAnswer ShowErrorBox(const std::string& caption, const std::string& text);

// Replaces how boxes are answered (tests answer them without a display); an empty
// function restores the default. Returns the previous handler.
using ErrorBoxHandler = std::function<ErrorBoxAnswer(const std::string& caption, const std::string& text)>;
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler);

// The window thread is the thread that called this (the window records itself).
void MarkWindowThread();
bool IsWindowThread();

}  // namespace platform
