/*
 * Copies each command's arguments into the command when it is constructed and, when the command is
 * applied, passes those copies to one renderer call. Texts go through CopyCommandText, which cuts
 * them to their field. Without a renderer an Apply does nothing.
 */
#include "render/scene_commands.h"

#include <cstring>

namespace render {

void CopyCommandText(char* field, std::size_t capacity, const char* text) {
  if (capacity == 0) return;
  // One byte is kept for the terminator: at capacity 16 a text of 20 characters gives n = 15, and
  // the zero lands in field[15].
  const std::size_t n = text ? strnlen(text, capacity - 1) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

SetCameraMatrixCommand::SetCameraMatrixCommand(const float* matrix12) {
  if (matrix12)
    std::memcpy(matrix_, matrix12, sizeof matrix_);
  else
    std::memset(matrix_, 0, sizeof matrix_);
}

void LoadSceneCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->LoadScene(manifest_);
}

SetManifestVariableCommand::SetManifestVariableCommand(const char* name, const char* value) {
  CopyCommandText(name_, sizeof name_, name);
  CopyCommandText(value_, sizeof value_, value);
}

void SetManifestVariableCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetManifestVariable(name_, value_);
}

void SetNameColourCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetNameColour(side_, argb_);
}

void SetJumbotronTextCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetJumbotronText(slot_, text_);
}

void SetPenaltyBoxCountsCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetPenaltyBoxCounts(home_, away_);
}

}  // namespace render
