// Bytes as a TGA and as a PNG file: both handlers' Read with wanted bits 8 and
// 32, the tools' every-kind PNG read, and the handler chosen by content as the
// image factory does with selection by content.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "opal3d/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // An exact copy, so a read past the end is caught.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::copy(data, data + size, bytes.get());
  static const opal3d::tTgaImageHandler tga;
  static const opal3d::tPngImageHandler png;
  for (int wanted : {8, 32}) {
    std::unique_ptr<opal3d::tImage>(tga.Read(bytes.get(), size, wanted));
    std::unique_ptr<opal3d::tImage>(png.Read(bytes.get(), size, wanted));
  }
  std::unique_ptr<opal3d::tImage>(opal3d::ReadPngImage({bytes.get(), size}, opal3d::PngKinds::kAll));
  const opal3d::tImageHandler* byContent = tga.Probe(bytes.get(), size)
                                               ? static_cast<const opal3d::tImageHandler*>(&tga)
                                           : png.Probe(bytes.get(), size) ? &png
                                                                          : nullptr;
  if (byContent) std::unique_ptr<opal3d::tImage>(byContent->Read(bytes.get(), size, 32));
  return 0;
}
