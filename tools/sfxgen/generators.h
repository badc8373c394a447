#pragma once
// sfxgen's generators: each renders one layer of a sound into a stereo buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "sfxgen/recipe.h"

namespace sfxgen {

struct StereoBuffer {
  std::vector<double> left, right;
  std::size_t Frames() const { return left.size(); }
  void Resize(std::size_t frames) {
    left.assign(frames, 0.0);
    right.assign(frames, 0.0);
  }
};

// False with the reason when the layer names an unknown generator, an unknown
// key, or a value outside its range.
bool CheckLayer(const Layer& layer, std::string* why);

// Renders a checked layer of the given length (frames) at the rate.
void RenderLayer(const Layer& layer, std::uint32_t rate, std::uint64_t seed, std::size_t frames, StereoBuffer* out);

// The whole sound: its layers mixed at their offsets, the loop seam blended,
// normalised to its peak and quantised to interleaved 16-bit samples of its
// channel count. max_seconds (0: none) shortens it.
std::vector<std::int16_t> RenderSound(const SoundRecipe& sound, double max_seconds);

}  // namespace sfxgen
