#pragma once
// ODDI: the render-driver interface between the engine and a driver library.
//
// A driver is a shared library under <exe dir>/oddi/ exporting oddiCreate. It hands
// out a device, from which the engine opens a display and a render context, and
// makes textures and shaders. Drivers link only this header (target oddi_interface),
// never the engine; they are built in-tree with the same compiler, so the interfaces
// are plain C++ abstract classes. Release() destroys an object. No exception may
// leave a driver call. All calls come from the window thread.
//
// Every driver, and the art tool, keeps these rules:
//
// Screen direction and projection
//   The world matrix maps model space to view space with x right, y DOWN and z
//   forward (the engine negates the y column of the camera matrix). A view point
//   lands on pixel
//     sx = x/z * kx*W*w/2 + W*(x0 + w/2)
//     sy = y/z * ky*H*h/2 + H*(y0 + h/2)
//   with kx = 2/fovH, ky = 2/fovV from SetFieldOfView (view widths at distance 1),
//   the viewport rectangle (x0, y0, w, h) from SetViewport (fractions of the
//   screen) and the screen size W x H. Pixel (0, 0) is the top-left one.
// Depth
//   d = far*(z - near) / (z*(far - near)), mapped into the depth range (a, b) as
//   a + (b - a)*d. The depth test passes on less-or-equal. Primitives are clipped
//   at the near plane.
// Matrices
//   12 floats: rows 0-2 (images of the x, y, z axes), then the translation; points
//   are row vectors. Read column-major they are the GL matrix {r0,0, r1,0, r2,0, t,1}.
// Vertex streams (SetStream)
//   0 positions (3 f32), 2 normals (3 f32), 3 ARGB colours (u32), 6 uv (2 f32).
//   Index streams: 1 (positions and colours), 5 (normals), 7 (uv); each holds one
//   record of four u32 indices per primitive, read at the stream's stride.
//   Stride 0 repeats the first record for every primitive. Null data with count 0
//   turns a stream off.
//   Primitive kinds: 0 triangles (first three indices), 2 quads (corners 0-1-2-3);
//   other kinds draw nothing. Escape(kOddiEscIndexBase, base) adds base to the
//   position indices of the indexed draws that follow (until set back to 0).
// Winding
//   Cull 1 ("normal") removes triangles that are counter-clockwise on the screen,
//   2 removes clockwise ones, 0 none. Art is clockwise-front seen from outside.
// Skinning ranges
//   Joint(first, count): vertices [first, first+count) of the bound position and
//   normal streams are transformed by the current world matrix into a cache kept
//   per binding; later draws through those streams use the cached vertices for
//   that range and the current matrix for all others. Setting stream 0 again drops
//   the cache. PrepareVertices(first, count) does the same. A skin's vertices are
//   sorted by joint into contiguous ranges covering every vertex.
// Lighting
//   Light vectors arrive in the local space of the current world matrix; drivers
//   light with model-space normals.
// Held state
//   The world matrix and each light vector stay as last set until set again; no
//   other call changes them. The engine relies on it and does not send a value
//   the driver already holds.
// Texture orientation
//   v = 0 addresses texel row 0, the first row in memory, which is image row 0,
//   the bottom of the picture; u runs right.
// Perspective texturing
//   Texture coordinates, colours and the fog distance are divided through 1/w
//   exactly at the ends of spans along each row and stepped linearly in between.
//   Escape(kOddiEscPerspSeg, n) sets spans of 8, 16 or 32 pixels (n = 0, 1, 2) or
//   only the row's two ends (3); other values keep the setting. The default is 8
//   pixels, which a driver dividing at every pixel matches within tolerance.
//   Escape(kOddiEscNoPersp, 1) makes them linear on the screen (affine), 0 undoes
//   it. The mip level follows the texel footprint at the start of each span.
// Pixels and texels
//   Pixel centres sit at +0.5: a triangle draws the pixels whose centres lie inside
//   it, and a centre exactly on an edge belongs to the triangle for which that edge
//   is a top edge (horizontal, interior below) or a left edge, so triangles sharing
//   an edge draw each pixel once. Texel i of a level of size n has its centre at
//   u = (i + 0.5) / n: nearest sampling takes texel floor(u*n), bilinear mixes the
//   four texels whose centres surround the sample. 2-D callers therefore need no
//   half-texel offsets in their uv.
// Colour source
//   The shader colour, unless the draw carries vertex colours, which replace it:
//   DrawQuad, DrawStrip and DrawTLPolygon always carry them; DrawScreenQuads does
//   while stream 3 is on; DrawPrimitives and DrawSequential do while stream 3 is on
//   and the shader switch is 1 (per-vertex colours). Escape(kOddiEscQuadColour, c)
//   replaces the vertex colours of the DrawQuad and DrawScreenQuads calls that
//   follow with c, until c is 0xFFFFFFFF, and only while the driver reports a
//   software kind (1 or 5); other kinds accept the escape and ignore it.
// Texture blend (Cf, Af the colour source, Ct, At the texel)
//   0 decal C = Ct, A = At; 1 decalalpha C = Cf*(1-At) + Ct*At, A = Af;
//   2 modulate C = Ct*Cf, A = At; 3 modulatealpha C = Ct*Cf, A = At*Af;
//   4 add C = min(Ct + Cf, 1), A = Af; 5 modulate intensity C = Ct*Cf, A = Af.
//   Without a texture C = Cf and A = Af.
// Shader modes and options
//   Mode 0 is unlit. Modes 1-3 are lit while state flag kOddiStateLighting is on:
//   per vertex (Gouraud), the colour times min(1, ambient + sum over enabled lights
//   of max(0, -n.L) * light colour), per channel. Option 4 is the alpha test: a
//   pixel whose A is below the alpha reference (SetAlphaRef) writes neither colour
//   nor depth. Option 2 clamps the shader's texture addressing. Option 8 turns off
//   the shader's depth writes. Other option bits are stored and reported back.
// Blending
//   result = src*Fs + dst*Fd per channel with the OddiBlend codes below; the frame
//   has no alpha, so destination alpha reads 1. (1,0) is opaque and never reads
//   the frame. The result is clamped to 0..1 and stored in the frame's format.
// Depth
//   SetDepthMode(2) tests without writing (the shadow passes); any other value is
//   normal. Depth writes happen only with the z-buffer on, depth writing on, the
//   depth mode not 2 and the shader's option 8 off.
// States
//   Fog (kOddiStateFog, with SetFog enabled) mixes towards the fog colour linearly
//   in view z: none before the first distance, all beyond the second. Dither
//   (kOddiStateDither) is an ordered 4x4 dither into the frame's format; without it
//   channels round to nearest. Clears (kOddiStateClears): BeginScene clears colour
//   and depth (to 1) of the viewport rectangle. 2-D clip (kOddiState2DClip)
//   scissors every draw call to the SetClipRect2D rectangle, which is clamped to
//   the screen; the viewport rectangle always scissors. Sort, envmap and stats are
//   stored and reported by IsStateEnabled but draw nothing different.
// Filters
//   0 nearest, 1 bilinear, both on level 0; 2 nearest on the nearest mip level,
//   3 bilinear on the nearest level, 4 trilinear (bilinear on the two levels around
//   the footprint, mixed). The level follows the texel footprint: log2 of the
//   larger screen derivative of the texel position, rounded to nearest for 2 and 3.
// Debug text
//   DrawText writes 8x8 cells at the given pixel in the given colour straight into
//   the frame, clipped to the screen only.
// Escapes
//   kOddiEscIndexBase sets the index base; 0x100D, 0x100F, 0x1001, 0x15, 0x2012 and
//   0x2022 are accepted with no effect (answer 1); 0x2003 answers 0. Through
//   EscapeWithPointer, kOddiEscGamma sets the presenting gamma (red, green, blue,
//   each clamped to 0.3..3.0; surfaces and screenshots are never corrected) and
//   kOddiEscPaletteTexture is accepted for a live texture of the device. Every other
//   code answers 0 and changes nothing. Enum values out of range and blend codes
//   above 10 leave their setting unchanged.
// Blend factors: the OddiBlend codes below. (1,0) opaque, (6,7) alpha, (1,1) add.
// Device kinds (OddiDeviceInfo::kind): 1 or 5 software, 2 Direct3D-style,
//   3 OpenGL, 4 other. Capability bit kOddiCapMipMaps (value 2): mip-mapped textures.
// Surfaces are top-down: Lock returns the top line of the picture. The first
//   frame-surface getter is the surface being drawn, the second the last presented
//   frame.
// Screen quads (DrawScreenQuads) carry positions in screen pixels from the
//   top-left (x right, y down) and z a view distance that goes through the depth
//   mapping above; they are not clipped at the near plane.
// Pre-transformed polygons (DrawTLPolygon) carry x and y in pixels, z as the depth
//   value itself and rhw = 1/w for perspective-correct texturing; the specular
//   colour is ignored.
// Escape(code, value) carries integers only. The codes kOddiEscSkin,
//   kOddiEscGamma and kOddiEscPaletteTexture carry pointers and arrive only through
//   EscapeWithPointer; a driver answers Escape with those codes with 0 and does
//   nothing.
#include <cstdint>

#define ODDI_VERSION 11
#define ODDI_SUBVERSION 2

// oddiCreate results.
enum : int { kOddiCreateFailed = 0, kOddiCreateOk = 1, kOddiCreateBadVersion = 100 };

// Render-state flags (EnableState).
enum : uint32_t {
  kOddiStateZBuffer = 0x1,
  kOddiStateSort = 0x2,
  kOddiStateLighting = 0x4,
  kOddiStateDither = 0x8,
  kOddiStateClears = 0x10,
  kOddiStateFog = 0x20,
  kOddiStateEnvMap = 0x40,
  kOddiState2DClip = 0x80,
  kOddiStateStats = 0x100,
};

enum : uint32_t { kOddiFillSolid = 0, kOddiFillWire = 1, kOddiFillPoint = 2 };
enum : uint32_t { kOddiCullNone = 0, kOddiCullNormal = 1, kOddiCullInverted = 2 };
enum : uint32_t {
  kOddiTexBlendDecal = 0,
  kOddiTexBlendDecalAlpha = 1,
  kOddiTexBlendModulate = 2,
  kOddiTexBlendModulateAlpha = 3,
  kOddiTexBlendAdd = 4,
  kOddiTexBlendModulateIntensity = 5,
};
enum : uint32_t { kOddiAddressTile = 0, kOddiAddressClamp = 1, kOddiAddressMirror = 2 };
enum : uint32_t {
  kOddiFilterNone = 0,
  kOddiFilterBilinear = 1,
  kOddiFilterMipMap = 2,
  kOddiFilterMipMapBilinear = 3,
  kOddiFilterMipMapTrilinear = 4,
};

// Blend factor codes of OddiShader::SetBlendFactors.
enum : uint32_t {
  kOddiBlendZero = 0,
  kOddiBlendOne = 1,
  kOddiBlendSrcColor = 2,
  kOddiBlendInvSrcColor = 3,
  kOddiBlendDestColor = 4,
  kOddiBlendInvDestColor = 5,
  kOddiBlendSrcAlpha = 6,
  kOddiBlendInvSrcAlpha = 7,
  kOddiBlendDestAlpha = 8,
  kOddiBlendInvDestAlpha = 9,
  kOddiBlendSrcAlphaSat = 10,
};

// Streams and primitive kinds.
enum : uint32_t {
  kOddiStreamPosition = 0,
  kOddiStreamPositionIndex = 1,
  kOddiStreamNormal = 2,
  kOddiStreamColour = 3,
  kOddiStreamNormalIndex = 5,
  kOddiStreamUV = 6,
  kOddiStreamUVIndex = 7,
};
enum : uint32_t { kOddiPrimTriangles = 0, kOddiPrimQuads = 2 };

// Escape codes.
enum : uint32_t {
  kOddiEscSkin = 5,               // pointer payload (skeleton drawing)
  kOddiEscGamma = 6,              // pointer to float[3] red, green, blue gamma
  kOddiEscScreenStore = 0x15,
  kOddiEscIndexBase = 0x16,       // integer: base added to position indices
  kOddiEscTest = 0x1000,
  kOddiEscMmx = 0x1001,
  kOddiEscNoPersp = 0x1002,
  kOddiEscPerspSeg = 0x1004,
  kOddiEscGp = 0x1005,
  kOddiEscQuadColour = 0x1009,    // integer: ARGB of the quad that follows
  kOddiEscColTexLight = 0x100A,
  kOddiEscPaletteTexture = 0x100B,  // pointer to an OddiTexture
  kOddiEscFrame = 0x100D,
};

// Device kinds and capability bits.
enum : uint32_t {
  kOddiKindSoftware = 1,
  kOddiKindDirect3D = 2,
  kOddiKindOpenGL = 3,
  kOddiKindOther = 4,
  kOddiKindSoftware2 = 5,
};
enum : uint32_t { kOddiCapMipMaps = 2 };

// Texel formats (OddiTexture::GetPixelFormat, OddiSurfaceDesc::format).
enum : uint32_t {
  kOddiFormatRGB565 = 1,
  kOddiFormatARGB1555 = 2,
  kOddiFormatARGB4444 = 3,
  kOddiFormatRGB555 = 4,
  kOddiFormatARGB8888 = 8,
  kOddiFormatPalette8 = 9,
};

// Alpha modes of OddiTexture::Create.
enum : uint32_t { kOddiAlphaOpaque = 0, kOddiAlphaKey = 1, kOddiAlphaFull = 2 };

// OddiTexture::GetLastError codes.
enum : uint32_t { kOddiTexOk = 1, kOddiTexNotPowerOfTwo = 200, kOddiTexTooLarge = 201 };

struct OddiMode {
  uint32_t reserved;
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
};

struct OddiDisplayDesc {
  uint32_t id;
  char name[128];
  uint32_t primary;   // non-zero: the primary display (the display set-up requires it of a
                      // software device); the engine takes the first zero one when not told
                      // to take display 0
  uint32_t hardware;
  uint32_t modeCount;
  const OddiMode* modes;
};

struct OddiDeviceInfo {
  uint32_t version;
  uint32_t subVersion;
  char name[64];
  uint32_t kind;  // kOddiKind*
  uint32_t caps;  // kOddiCap* bits
};

// The eight values of the display set-up, in order.
struct OddiDisplaySetup {
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  uint32_t windowed;
  uint32_t value4;
  uint32_t value5;
  uint32_t value6;
  uint32_t value7;
};

struct OddiRect {
  int32_t left;
  int32_t top;
  int32_t right;  // one past the last column
  int32_t bottom; // one past the last row
};

// What a texture lock describes, for the level locked last. Channel order in the
// shift arrays: red, green, blue, alpha. A texel is the OR over the channels of
// (channel byte >> rightShift) << leftShift.
struct OddiLockInfo {
  uint32_t level;
  uint32_t format;
  uint32_t bitsPerTexel;
  uint32_t width;
  uint32_t height;
  uint32_t pitch;  // bytes per line
  uint8_t rightShift[4];
  uint8_t leftShift[4];
};

// A surface and its pixel format record. Per channel (red, green, blue) the record
// gives the mask of its bits, the right shift that brings them down to bit 0 and
// the left shift (8 minus the channel's bit count) that widens them to 8 bits:
//   c8 = (c << left) | ((p & mask) >> (right + 8 - 2*left))
// repeating the top bits in the low ones, so RGB565 0xFFFF reads as 0xFFFFFFFF
// and 0xF800 as 0xFFFF0000.
struct OddiSurfaceDesc {
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  uint32_t pitch;   // bytes per line
  uint32_t format;  // kOddiFormat*
  uint32_t mask[3];
  uint32_t rightShift[3];
  uint32_t leftShift[3];
};

// One quad: 4 positions, 4 ARGB colours, 4 texture coordinate pairs.
struct OddiQuad {
  float position[4][3];
  uint32_t colour[4];
  float uv[4][2];
};

// One vertex record of a triangle strip: ARGB colour, u, v and an unused 0.
struct OddiStripVertex {
  uint32_t colour;
  float u;
  float v;
  float unused;
};

// A pre-transformed vertex: screen pixels, depth 0..1, 1/w, colours, uv.
struct OddiTLVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};

class OddiTexture;
class OddiShader;
class OddiSurface;
class OddiDisplay;
class OddiRenderContext;

class OddiTexture {
 public:
  virtual void Release() = 0;
  virtual uint32_t GetLastError() = 0;
  // Returns non-zero on success; mipLevels 0 means a single level.
  virtual int Create(uint32_t width, uint32_t height, uint32_t bits, uint32_t mipLevels,
                     uint32_t alphaMode) = 0;
  virtual uint32_t GetAlphaMode() = 0;
  virtual uint32_t GetPixelFormat() = 0;
  virtual uint32_t GetWidth() = 0;
  virtual uint32_t GetHeight() = 0;
  virtual uint32_t GetBitsPerPixel() = 0;
  virtual uint32_t GetMipLevels() = 0;
  virtual void SetPalette(uint32_t count, const uint32_t* argb) = 0;
  virtual void SetPaletteOption(int value) = 0;
  virtual void SetPaletteOptions(int value2, int value3) = 0;
  virtual void GetLockInfo(const OddiLockInfo** out) = 0;
  // Address of the level's first texel row (row 0, the bottom of the picture).
  virtual void* Lock(uint32_t level) = 0;
  virtual void Unlock(uint32_t level) = 0;

 protected:
  ~OddiTexture() = default;
};

class OddiShader {
 public:
  virtual void Release() = 0;
  virtual void SetTexture(OddiTexture* texture) = 0;
  virtual void SetColour(uint32_t argb) = 0;
  virtual uint32_t* GetColour(uint32_t* out) = 0;
  virtual void SetShaderMode(uint32_t mode) = 0;
  virtual uint32_t GetShaderMode() = 0;
  virtual void SetBlendFactors(uint32_t source, uint32_t dest) = 0;
  virtual void GetBlendFactors(uint32_t* source, uint32_t* dest) = 0;
  virtual void SetShaderSwitch(uint32_t on) = 0;
  virtual uint32_t GetShaderSwitch() = 0;
  virtual void SetShaderOption(uint32_t bit, uint32_t value) = 0;
  virtual uint32_t GetShaderOption(uint32_t bit) = 0;

 protected:
  ~OddiShader() = default;
};

class OddiSurface {
 public:
  virtual void Release() = 0;
  virtual void GetDesc(OddiSurfaceDesc* out) = 0;
  // Address of the top line; null when the surface has no memory.
  virtual void* Lock() = 0;
  virtual void Unlock() = 0;
  // Copies a rectangle of source into a rectangle of this surface, scaled.
  virtual int CopyScaled(OddiSurface* source, const OddiRect* sourceRect,
                         const OddiRect* destRect) = 0;

 protected:
  ~OddiSurface() = default;
};

class OddiDisplay {
 public:
  virtual void Release() = 0;
  virtual intptr_t HandleMessage(void* window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam) = 0;
  // window: the platform's window (SDL_Window*), null for off-screen drawing.
  virtual int Open(void* window) = 0;
  virtual int ChangeMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  virtual int Setup(const OddiDisplaySetup* setup) = 0;
  virtual OddiSurface* GetDrawSurface() = 0;
  virtual OddiSurface* GetFrontSurface() = 0;
  virtual uint32_t GetHeight() = 0;
  virtual uint32_t GetWidth() = 0;
  virtual void Present(uint32_t flags) = 0;
  virtual OddiSurface* CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                     uint32_t reserved1, uint32_t reserved2) = 0;
  // Draws a rectangle of a surface onto the frame, stretched to destRect.
  virtual int DrawSurface(OddiSurface* source, const OddiRect* sourceRect,
                          const OddiRect* destRect, uint32_t flags) = 0;

 protected:
  ~OddiDisplay() = default;
};

class OddiRenderContext {
 public:
  virtual void Release() = 0;
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual void EnableState(uint32_t flag, uint32_t on) = 0;
  virtual uint32_t IsStateEnabled(uint32_t flag) = 0;
  virtual void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) = 0;

  // Drawing.
  virtual void SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) = 0;
  virtual void DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) = 0;
  virtual void DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) = 0;
  virtual void DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) = 0;
  virtual void Joint(uint32_t first, uint32_t count) = 0;
  virtual void PrepareVertices(uint32_t first, uint32_t count) = 0;
  virtual void DrawQuad(OddiShader* shader, const OddiQuad* quad) = 0;
  virtual void DrawStrip(OddiShader* shader, const float* positions,
                         const OddiStripVertex* vertices, uint32_t count) = 0;
  virtual void DrawTLPolygon(OddiShader* shader, const OddiTLVertex* vertices,
                             uint32_t count) = 0;

  // Settings read back by callers that set their own and restore the old value.
  virtual void SetAlphaRef(float value) = 0;
  virtual float GetAlphaRef() = 0;
  virtual void SetFillMode(uint32_t mode) = 0;
  virtual uint32_t GetFillMode() = 0;
  virtual void SetDepthWrite(uint32_t on) = 0;
  virtual void SetDepthRange(float nearValue, float farValue) = 0;
  virtual void GetDepthRange(float* nearValue, float* farValue) = 0;
  virtual void SetDepthMode(uint32_t mode) = 0;
  virtual uint32_t GetDepthMode() = 0;

  // Lights.
  virtual uint32_t GetLightCount() = 0;
  virtual void SetAmbient(const uint32_t* argb) = 0;
  virtual void EnableLight(uint32_t slot, uint32_t on) = 0;
  virtual uint32_t IsLightEnabled(uint32_t slot) = 0;
  virtual void SetLightColour(uint32_t slot, uint32_t argb) = 0;
  virtual void SetLightVector(uint32_t slot, const float* vector) = 0;
  virtual void GetLightVector(uint32_t slot, float* out) = 0;

  virtual void SetTextureBlend(uint32_t mode) = 0;
  virtual uint32_t GetTextureBlend() = 0;
  virtual void SetTextureAddress(uint32_t mode) = 0;
  virtual uint32_t GetTextureAddress() = 0;
  virtual void SetFilter(uint32_t mode) = 0;
  virtual uint32_t GetFilter() = 0;

  virtual void SetFog(uint32_t enable, float start, float end, const uint32_t* argb) = 0;
  virtual void SetClearColour(uint32_t argb) = 0;
  virtual void SetWorldMatrix(const float* matrix12) = 0;
  virtual void SetViewport(float x, float y, float width, float height) = 0;
  virtual void SetFieldOfView(float horizontal, float vertical) = 0;
  virtual void SetNearPlane(float value) = 0;
  virtual float GetNearPlane() = 0;
  virtual void SetFarPlane(float value) = 0;
  virtual float GetFarPlane() = 0;
  virtual void SetCullMode(uint32_t mode) = 0;
  virtual uint32_t GetCullMode() = 0;
  virtual void SetClipRect2D(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual uint32_t GetMaxTextureSize() = 0;
  virtual intptr_t Escape(uint32_t code, intptr_t value) = 0;
  virtual intptr_t EscapeWithPointer(uint32_t code, const void* payload) = 0;

 protected:
  ~OddiRenderContext() = default;
};

class OddiDevice {
 public:
  virtual void Release() = 0;
  virtual void GetInfo(const OddiDeviceInfo** out) = 0;
  // Stores the address of the description array; returns the number of displays.
  // Neither oddiCreate nor EnumDisplays opens a window or a context: the display set-up
  // probes every driver this way before any display start.
  virtual int EnumDisplays(const OddiDisplayDesc** out) = 0;
  virtual OddiDisplay* OpenDisplay(int index) = 0;
  virtual OddiRenderContext* NewRenderContext(OddiDisplay* display) = 0;
  virtual OddiTexture* NewTexture() = 0;
  virtual OddiShader* NewShader() = 0;

 protected:
  ~OddiDevice() = default;
};

// The one entry point of a driver library: drivers define it with ODDI_EXPORT
// (they are built with hidden visibility). Returns a kOddiCreate* code.
#define ODDI_EXPORT __attribute__((visibility("default")))
extern "C" {
typedef int (*OddiCreateFn)(int version, int sub, OddiDevice** out);
int oddiCreate(int version, int sub, OddiDevice** out);
}
