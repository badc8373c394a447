#pragma once
// Screenshots: the last presented frame saved as a 32-bit TGA file "img%.4d.tga"
// in the screenshot folder. Files are created exclusively, so an existing file or
// a planted link is never written over: its name is stepped past.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "opal3d/oddi.h"

namespace opal3d {

// The folder screenshots go into (the current directory until set).
void SetScreenshotDirectory(const std::string& directory);
const std::string& GetScreenshotDirectory();
// The number the next unnamed screenshot tries; it advances on every try.
int GetScreenshotCounter();
void SetScreenshotCounter(int counter);

// Opens a new file for writing in the screenshot folder: the given plain file
// name, or with none the next free "img%.4d.tga" (none after img9999). Returns
// null when no file could be created; *openedPath receives the file's path.
std::FILE* OpenScreenshotFile(const char* name, std::string* openedPath = nullptr);

// Saves the display's last presented frame (a 16- or 32-bit surface, read
// through its format record). Returns 1 when the whole file was written; 0 with
// no display, no lock or a failed write, leaving no file behind. Window thread only.
int SaveScreenshot(const char* name = nullptr);

// The display's last presented frame (16- or 32-bit) as 0xFFRRGGBB words, top row
// first (or bottom row first, as image files run). False with no display, no lock or
// another depth.
bool CaptureFrontSurface(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height, bool bottom_row_first = false);

// One line of a 16- or 32-bit frame as 0xFFRRGGBB words, through the surface's
// masks and shifts.
void ConvertScreenLine(const uint16_t* in, uint32_t* out, uint32_t width, const OddiSurfaceDesc& desc);
void ConvertScreenLine(const uint32_t* in, uint32_t* out, uint32_t width, const OddiSurfaceDesc& desc);

}  // namespace opal3d
