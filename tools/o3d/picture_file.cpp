// Pixel sources from image files, decoded by the engine's own readers: one PNG
// reader and one TGA reader for the game and its tools.
#include <fstream>
#include <iterator>
#include <memory>

#include "opal3d/image_file.h"
#include "recipe.h"

namespace o3d {

// Takes a file as PNG by its contents and as TGA by its extension, with the content test first, so
// a PNG named .tga still reads as PNG. The decoded image is then converted to 32-bit pixels and
// copied out, because the converted image is freed on return.
bool ReadPictureFile(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb,
                     std::string* error) {
  opal3d::tPngImageHandler png;
  opal3d::tTgaImageHandler tga;
  const char* kind = tga.MatchesExtension(path.c_str()) ? "TGA " : "PNG ";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::string("cannot read ") + kind + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<opal3d::tImage> image;
  const bool isPng = png.Probe(bytes.data(), bytes.size());
  if (isPng)
    image.reset(opal3d::ReadPngImage(bytes, opal3d::PngKinds::kAll));
  else if (tga.MatchesExtension(path.c_str()))
    image.reset(tga.Read(bytes.data(), bytes.size(), 32));
  // Also reached when neither reader was chosen: the image is then still null, and the message
  // says PNG.
  if (!image || !image->GetPixels()) {
    *error = std::string("cannot decode ") + (isPng ? "PNG " : kind) + path;
    return false;
  }
  std::unique_ptr<opal3d::tTrueColourImage> colour(opal3d::tTrueColourImage::ConvertFrom(*image));
  *width = colour->GetWidth();
  *height = colour->GetHeight();
  const uint32_t* p = colour->GetPixels32();
  argb->assign(p, p + static_cast<size_t>(*width) * *height);
  return true;
}

}  // namespace o3d
