#pragma once
// Every chunk id of the .o3d art format.
#include <cstdint>

namespace opal3d {

enum : uint16_t {
  kChunkRoot = 0x0001,  // written by our tools; the reader does not look at it
  // Geometry and its sub-chunks.
  kChunkGeometry = 0x3000,
  kChunkGeometryPositions = 0x3001,         // 3 floats a vertex
  kChunkGeometryPolygons = 0x3005,          // triangle and quad records
  kChunkGeometryTexCoords = 0x3006,         // 2 floats a texture coordinate
  kChunkGeometryNormals = 0x3007,           // 3 floats a vertex
  kChunkGeometryMaterialPolygons = 0x3008,  // a material name and the polygons drawn with it
  kChunkGeometryColourPalette = 0x300D,     // the vertex colours
  kChunkGeometryColourIndices = 0x300E,     // a palette index a vertex
  kChunkGeometryBox = 0x2008,               // the bounding box
  kChunkGeometrySphere = 0x2009,            // the bounding sphere
  // Images and textures.
  kChunkTexture = 0x3010,
  kChunkPalette = 0x3011,
  kChunkPixels = 0x3012,
  kChunkAlpha = 0x3013,
  kChunkImage = 0x3040,
  // Materials.
  kChunkMaterial = 0x3020,
  kChunkMaterialColour = 0x3021,
  kChunkMaterialTexture = 0x3022,
  kChunkMaterialTransparency = 0x3023,
  kChunkMaterialBlend = 0x3024,
  // Sprites and fonts.
  kChunkSprite = 0x3041,
  kChunkFont = 0x3060,
  kChunkFontGlyphs = 0x3061,
  // Animated kinds.
  kChunkTextureFlip = 0x4006,
  kChunkAnimationGroup = 0x4007,
  kChunkTextureFlip2 = 0x4008,
  kChunkVertexAnimation = 0x400A,
  kChunkVertexAnimationFrames = 0x400B,
  kChunkVertexAnimationPositions = 0x400C,
  kChunkVisibilityAnimation = 0x4020,
  kChunkVisibilityTracks = 0x4021,
  kChunkUVAnimation = 0x4030,
  kChunkUVAnimationFrames = 0x4031,
  kChunkColourAnimation = 0x4040,
  kChunkColourAnimationFrames = 0x4041,
  kChunkDrawList = 0x4100,
  kChunkDrawListEntry = 0x2000,        // an entry's matrix
  kChunkDrawListEntryHeader = 0x4101,  // written before each entry; the reader skips it
  kChunkSkeleton = 0x4120,
  kChunkSkeletonJoint = 0x4121,        // one joint, with its pose and value inside
  kChunkSkeletonRemap = 0x4123,        // node numbers of the joints
  kChunkSkeletonSkinRecords = 0x4124,  // the 12-byte records handed to the driver
  kChunkJointPose = 0x4125,            // reference angles and position
  kChunkJointValue = 0x4126,
  kChunkNodeTree = 0x4140,
  kChunkNodeTreeNode = 0x4141,  // written before each node; the reader skips it
  kChunkAnimation = 0x4200,
  kChunkAnimationChannelGroup = 0x4201,  // the channels of one animation
  kChunkAnimationChannel = 0x4202,       // one channel, its kind's chunk inside
  kChunkAnimationFrames = 0x4203,
  kChunkVectorChannel = 0x4212,
  kChunkComponentChannel = 0x4213,
  kChunkPackedChannel = 0x4215,
  kChunkShortVectorChannel = 0x4218,
  kChunkConstantShortChannel = 0x4225,
  kChunkConstantFloatChannel = 0x4226,
  kChunkAnimationTable = 0x8201,
};

constexpr uint32_t kChunkHeaderSize = 6;

}  // namespace opal3d
