/*
 * Runs the colour commentary beside a match by installing its own instance as the global one for
 * as long as this object lives. With an output stream it also loads the phrase texts and prints
 * each section, question and remark through trace callbacks; without one, neither is set up. The
 * callbacks refer to this object, which owns the commentary and so outlives it.
 */
#include "simrun/match_commentary.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "ancpack/phrase_manifest.h"
#include "core/data_files.h"
#include "sound/announcer.h"
#include "sound/colour_commentary.h"
#include "tympan/anc_file.h"

namespace simrun {

MatchCommentary::MatchCommentary(const league::League* league, std::ostream* out) : out_(out) {
  // The phrases' texts, for the trace.
  std::string path;
  // The archive is read only for the trace's wording. If it cannot be found or its index cannot be
  // read, texts_ stays empty and remarks print as "(unknown phrase)", while the commentary itself
  // still starts.
  if (out_ != nullptr && core::DataFileLocator::ResolvePath(sound::kCommentaryArchive, path) == 1) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    tympan::AncHeader header;
    std::vector<tympan::AncEntry> table;
    std::string error;
    if (tympan::anc::ReadIndex(bytes, &header, &table, &error)) {
      for (const tympan::AncEntry& e : table) texts_[e.id] = ancpack::WaveText(bytes.data() + e.offset, e.size);
    }
  }
  saved_ = sound::g_ColourCommentary;
  commentary_ = std::make_unique<sound::ColourCommentary>();
  sound::g_ColourCommentary = commentary_.get();
  commentary_->SetLeague(league);
  if (out_ != nullptr) {
    sound::CommentaryTrace trace;
    trace.section = [this](std::uint32_t type, std::int32_t section, std::int32_t subject) {
      if (section < 0) {
        *out_ << "commentary: event " << type << " runs no section\n";
      } else {
        *out_ << "commentary: event " << type << " section " << section << " subject " << subject << '\n';
      }
    };
    trace.question = [this](std::int32_t section, std::int32_t condition, bool yes) {
      *out_ << "commentary:   ask " << section << ' ' << condition << ' ' << (yes ? "yes" : "no") << '\n';
    };
    trace.remark = [this](const sound::CommentaryRequest& r) {
      *out_ << "commentary:   remark " << r.phrase << " priority " << r.priority << " topic " << r.topic << ' '
            << PhraseText(r.phrase) << '\n';
    };
    commentary_->SetTrace(std::move(trace));
  }
  // Comes last, so the league and the trace are already set when the commentary starts.
  loaded_ = commentary_->Start();
}

MatchCommentary::~MatchCommentary() {
  commentary_.reset();
  sound::g_ColourCommentary = saved_;
}

std::string MatchCommentary::PhraseText(std::uint32_t id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? "(unknown phrase)" : "\"" + it->second + "\"";
}

}  // namespace simrun
