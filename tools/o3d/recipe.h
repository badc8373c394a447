#pragma once
// Art recipes: readable text that o3dtool turns into .o3d files, byte-identical
// on every run. data/art/README.md explains the conventions, the project and the
// manifest; the statements are listed here. Line-oriented; '#' at the start of a token comments out the rest
// of the line. Colours are hex numbers, 0xRRGGBB (opaque) or 0xAARRGGBB. Errors
// name the file, line and column ("file:line:column: message").
//
//   include "file"                                   # that file's statements here
//   ${name}                                          # in any word: the value given
//                                                    # with -D name=value
//   Paths (include, png, tga) are relative to the file naming them and stay inside
//   the project's folder.
//
//   texture NAME [OPTIONS] SOURCE                    # chunk 0x3010
//   image NAME [OPTIONS] SOURCE                      # chunk 0x3040
//     OPTIONS: flags N
//            | key 0xRRGGBB        the colour made transparent (alpha plane, index 255)
//            | key 0xRRGGBB as key     the colour takes index 0 alone; flag 1 (colour key)
//            | key 0xRRGGBB as onebit  transparent, every alpha 0 or 255; flag 2
//            | colours N           at most N palette entries (2 to 256)
//            | palette IMAGE       the palette of an image or texture written before
//            | dither              error diffusion where colours are merged (off by default)
//     SOURCE: solid W H COLOUR | checker W H CELL COLOUR COLOUR
//           | gradient W H BOTTOM TOP | png PATH | tga PATH (paths relative to the recipe)
//           | pixels W H COLOUR...   (every pixel, the top row first, left to right)
//           | glyphs FONT W H [scale SX SY [gap G]] [ink COLOUR|contrast] [paper COLOUR] { C X WIDTH ... }
//             (a pixel font's glyphs centred in fixed cells; C a character, space or 0xNN;
//             `ink contrast` is black or white, whichever stands out more from the paper)
//   picture [bits 8|32] SOURCE                       # a loose .tga/.png output's pixels; such a
//                                                    # recipe holds this statement only
//   sprite NAME [design W H] [material NAME] SOURCE  # chunk 0x3041 (design 640 480)
//   material NAME [flags N] [colour 0xRRGGBB] [texture NAME] [transparency PERCENT]
//            [blend SOURCE DEST]                     # factor names such as SRC_ALPHA
//   font NAME FACE HEIGHT bitmap|image [bytes 0x20-0x7E 0xA0 ...] [design W H] [slant S]
//        [material NAME]                             # chunk 0x3060, rendered with FreeType
//   font NAME pixel FILE SX SY [gap G] bitmap|image [OPTIONS as above]   # a pixel font's
//        glyphs, each dot SX x SY pixels (the last G columns and rows dark); cells are
//        the glyph plus one dot wide, the rows plus one high
//     FACE: a TrueType file in the font folder (GLACIER_FONT_DIR), by base name
//     HEIGHT: line height in pixels; the face is scaled so its ascent plus descent fits
//     bitmap: 32-bit white with anti-aliased alpha (screen text); image: 8-bit, index 0
//     black and glyphs white in index 1 (image fonts). Default bytes 0x20-0xFF; design 640 480
//   nodetree NAME {                                  # chunk 0x4140
//     node NAME [geometry G] [push] [pop] [draw] [transform] [callback] [flags N]
//          [at X Y Z] [angles X Y Z] ...               # angles in degrees
//   }
//   drawlist NAME {                                  # chunk 0x4100
//     entry NAME [geometry G] [push] [pop] [multiply] [draw] [callback] [flags N]
//           [at X Y Z | matrix R00 R01 R02 R10 ... R22 TX TY TZ] ...
//   }
//     Pushes and pops balance and nest at most 8 deep; `draw` needs a geometry.
//   textureflip NAME material M { TEXTURE ... }      # chunk 0x4006
//   vertexanim NAME geometry G [bounds X Y Z R] {    # chunk 0x400A
//     frame X Y Z ... | frame obj "file.obj" [mirror z] ... }  (an OBJ frame's positions as
//     the geometry statement splits the same file);
//     every frame holds the geometry's vertex count; bounds default to the sphere
//     around every frame
//   colouranim NAME geometry G first N { frame COLOUR ... }   # chunk 0x4040; first
//     counted from 1 as the file counts it
//   texcoordanim NAME geometry G first N { frame U V ... }    # chunk 0x4030; from 0
//     Blocks must fit the geometry's vertex colours or texture coordinates.
//   visibility NAME container TREE frames N { node NAME FRAMES... }  # chunk 0x4020;
//     FRAMES: numbers and ranges such as 0-3 8 10-12, each below N
//   group NAME frames N { member ANIMATION [loop|hold] [shift S] ... }  # chunk 0x4007
//   Names refer to objects written earlier in the file (a later one is an error; one
//   the file never defines is a warning); two objects of one section with the same
//   uid are an error.
//   geometry NAME { STATEMENT... } | geometry NAME STATEMENT...   # chunk 0x3000
//     material NAME                                  # faces and primitives below use it
//     vertex X Y Z [normal X Y Z] [colour C]         # normals, colours: all vertices or none
//     uv U V
//     face V[/T] V[/T] V[/T] [V[/T]]                 # indices from 0 over the whole mesh
//     obj "file.obj" [mirror z]                      # OBJ import (obj_import.h)
//     box SX SY SZ [at X Y Z] | grid W D COLUMNS ROWS [at X Y Z]
//     | cylinder RADIUS HEIGHT SIDES [at X Y Z]      # primitives with uv
//     Material lists, the box and the sphere are computed.
//   skeleton NAME [geometry NAME] {                  # chunk 0x4120
//     joint NAME [parent NAME] [position X Y Z] [angles X Y Z] [flags N]
//     remap N...                                     # logical index -> joint
//     skin groups | skin JOINT VERTICES...           # VERTICES such as 0-3 8 10-12
//   }
//   animation NAME target SKELETON [kind 0|1|2] frames N {   # chunk 0x4200
//     rotation|position JOINT vector|short|packed|component x|y|z
//       FRAME: VALUES                                # one line per key, frames rising
//     rotation|position JOINT constant X Y Z
//   }
//     Angles (joint angles, rotation values) are degrees.
//   chunk ID|NAME [size N] { TYPE VALUE ... chunk ... }   # any chunk, from fields
//     TYPE: u8 u16 u32 f32 string hex
//   hex "0011AA"                                     # raw bytes at this place
//   root ID [size N]                                 # the root chunk (default 0x0001)
//   trailing "0011AA"                                # raw bytes after the root chunk
// Keywords count only where a statement or an option may start; names hold no NUL byte.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace o3d {

// Chunks nest at most this deep below the root, in recipes and in the files the tool
// reads; a deeper file or recipe is refused with its depth.
inline constexpr int kMaxChunkDepth = 64;

// The pixels of a loose picture (a .tga or .png output of the project).
struct LoosePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, bottom row first
  int bits = 32;               // 8: a 256-colour palette; 32: true colour
};

struct RecipeOptions {
  std::string name = "<recipe>";  // how errors name the recipe
  std::string directory = ".";    // where its relative paths start
  std::string root;               // paths may not leave this folder (empty: unbounded)
  std::map<std::string, std::string> defines;  // -D name=value
  std::vector<std::string>* sources = nullptr;  // gets every file read
  std::vector<std::string>* warnings = nullptr;  // names the file does not define, ...
  LoosePicture* picture = nullptr;  // set: the recipe makes a loose picture, not a .o3d file
};

// Builds the file a recipe describes; false with "name:line:column: message".
bool BuildRecipe(const std::string& text, const RecipeOptions& options, std::vector<uint8_t>* out,
                 std::string* error);
bool BuildRecipe(const std::string& text, const std::string& baseDirectory, std::vector<uint8_t>* out,
                 std::string* error);
// Reads and builds a recipe file (named in errors by its path; sources gets it first).
bool BuildRecipeFile(const std::string& path, RecipeOptions options, std::vector<uint8_t>* out, std::string* error);

// Writes a loose picture as .tga (tTgaImageHandler, 8 or 32 bits) or .png (the PNG
// writer, palette or RGBA), by the path's extension, through a temporary file.
bool WriteLoosePicture(const std::string& path, const LoosePicture& picture, std::string* error);
// Whether a project output is a loose picture (.tga or .png).
bool IsLoosePicturePath(const std::string& path);

// Reads a PNG or TGA file into ARGB pixels, bottom row first, through the
// engine's readers (every PNG kind, grey and interlaced ones included).
bool ReadPictureFile(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb, std::string* error);

// The chunk tree with offsets, sizes and decoded fields (hex for unknown chunks).
std::string DumpTree(const std::vector<uint8_t>& file);
// A recipe that rebuilds exactly these bytes.
std::string DumpRecipe(const std::vector<uint8_t>& file);
// Empty when every header is sound; else the first fault with its chunk and offset.
std::string ValidateStructure(const std::vector<uint8_t>& file);

}  // namespace o3d
