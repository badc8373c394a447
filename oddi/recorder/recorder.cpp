/*
 * Stands in for a real driver without drawing anything: its objects write the calls they receive
 * as text lines to one shared Recorder, and keep enough state for their getters to answer. Create
 * makes a Device, which makes the displays, render contexts, textures and shaders. The Recorder's
 * script decides sizes, capabilities and failures. Some of it is read when an object is
 * constructed, so it should be set before Create. Constructors raise liveObjects, and Release
 * lowers it and deletes the object, so a count left above zero shows what was not released.
 */
#include "recorder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace oddirec {

// Switching logging off keeps the lines gathered so far. It only stops new ones.
void Recorder::SetLogging(bool on) { logging_ = on; }

// The flag is tested again here, so a direct call that does not go through REC is dropped too
// while logging is off.
void Recorder::Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (logging_) lines_.push_back(line);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<std::string> Recorder::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

// Only the start of each line is compared, and the order of the log is kept. An empty prefix
// matches every line, and a line shorter than the prefix matches none.
std::vector<std::string> Recorder::LinesStarting(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// The lock is taken inside LinesStarting. It must not be held here as well, because a std::mutex
// cannot be locked twice by one thread.
int Recorder::Count(const std::string& prefix) { return static_cast<int>(LinesStarting(prefix).size()); }

// Drops the lines only. The script, the logging flag and the count of live objects stay.
void Recorder::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

// Puts back the default script, an empty log, logging on and a count of zero. Objects still held
// at this point would put the count out of step when they are released later.
void Recorder::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  script = Script{};
  lines_.clear();
  logging_ = true;
  liveObjects = 0;
}

// Built on first use and shared by all objects of the module. C++ guarantees that the construction
// happens once, even when threads race for it.
Recorder& Instance() {
  static Recorder recorder;
  return recorder;
}

namespace {

// Arguments are only evaluated and formatted while logging is on.
#define REC(...)                                  \
  do {                                            \
    if (Instance().IsLogging()) Rec(__VA_ARGS__); \
  } while (0)

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 1 and its values start at parameter 2.
void Rec(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line is cut at 511 characters, since vsnprintf keeps the last byte of the buffer for the
// terminator. Callers come through REC or have tested the logging flag themselves.
void Rec(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Instance().Log(buffer);
}

// The 16-bit formats share the default, and so does any format not known here.
uint32_t BytesPerTexel(uint32_t format) {
  switch (format) {
    case kOddiFormatPalette8: return 1;
    case kOddiFormatARGB8888: return 4;
    default: return 2;
  }
}

// Tells the caller how to pack 8-bit channels: shift right by one value, then left by the other.
// In 565, red 255 becomes 255 >> 3 = 31, then 31 << 11 = 0xF800. A right shift of 8 removes a
// channel the format lacks, and formats without a layout lose all four.
void Shifts(uint32_t format, OddiLockInfo* info) {
  // Channel order: red, green, blue, alpha.
  struct Layout { uint8_t right[4]; uint8_t left[4]; };
  static const Layout k565 = {{3, 2, 3, 8}, {11, 5, 0, 0}};
  static const Layout k1555 = {{3, 3, 3, 7}, {10, 5, 0, 15}};
  static const Layout k4444 = {{4, 4, 4, 4}, {8, 4, 0, 12}};
  static const Layout k555 = {{3, 3, 3, 8}, {10, 5, 0, 0}};
  static const Layout k8888 = {{0, 0, 0, 0}, {16, 8, 0, 24}};
  static const Layout kNone = {{8, 8, 8, 8}, {0, 0, 0, 0}};
  const Layout* l = &kNone;
  switch (format) {
    case kOddiFormatRGB565: l = &k565; break;
    case kOddiFormatARGB1555: l = &k1555; break;
    case kOddiFormatARGB4444: l = &k4444; break;
    case kOddiFormatRGB555: l = &k555; break;
    case kOddiFormatARGB8888: l = &k8888; break;
    default: break;
  }
  std::memcpy(info->rightShift, l->right, 4);
  std::memcpy(info->leftShift, l->left, 4);
}

// A power of two has a single bit set, so taking off the lowest one leaves zero: 64 & 63 is 0,
// while 96 & 95 is 64. Zero is refused by the first test.
bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// A texture starts empty. Create checks the request against the script and allocates zeroed
// levels, and Lock then exposes that memory. Nothing converts or samples the texels, so they stay
// as the caller wrote them.
class Texture final : public OddiTexture {
 public:
  Texture() { ++Instance().liveObjects; }
  // The object deletes itself, so the log line and the count come first and the pointer is dead
  // afterwards.
  void Release() override {
    REC("Texture.Release %p", static_cast<void*>(this));
    --Instance().liveObjects;
    delete this;
  }
  uint32_t GetLastError() override { return error_; }
  // Returns 1 on success and 0 on failure, with the reason left for GetLastError. The checks come
  // before any field is changed, so a failed call keeps the earlier size and levels.
  int Create(uint32_t width, uint32_t height, uint32_t bits, uint32_t mipLevels,
             uint32_t alphaMode) override {
    REC("Texture.Create %u %u %u %u %u", width, height, bits, mipLevels, alphaMode);
    const Script& s = Instance().script;
    error_ = kOddiTexOk;
    // The first matching check wins: the scripted error, then the power-of-two rule, then the
    // size. A zero side is therefore reported as not a power of two when that rule is on, and as
    // too large otherwise. The size limit is 32 times maxTextureSize, so a script value of 8
    // allows sides up to 256.
    if (s.textureError) error_ = s.textureError;
    else if (s.requirePowerOfTwo && (!PowerOfTwo(width) || !PowerOfTwo(height))) error_ = kOddiTexNotPowerOfTwo;
    else if (width > s.maxTextureSize * 32 || height > s.maxTextureSize * 32 || width == 0 || height == 0)
      error_ = kOddiTexTooLarge;
    if (error_ != kOddiTexOk) return 0;
    width_ = width;
    height_ = height;
    bits_ = bits;
    alphaMode_ = alphaMode;
    mipLevels_ = mipLevels;
    // Only 8-bit requests use format8. Any other depth picks by alpha mode, and modes of 3 and
    // above use the third entry.
    format_ = bits == 8 ? s.format8 : s.format32[alphaMode < 3 ? alphaMode : 2];
    // A request for 0 levels still allocates one, although GetMipLevels goes on returning the 0
    // that was asked for.
    uint32_t levels = mipLevels ? mipLevels : 1;
    levels_.clear();
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
      // Sides halve at each level and stop at 1. An 8x2 texture with 4 levels gets 8x2, 4x1, 2x1
      // and 1x1.
      Level level;
      level.width = w ? w : 1;
      level.height = h ? h : 1;
      level.pitch = level.width * BytesPerTexel(format_);
      level.memory.assign(static_cast<size_t>(level.pitch) * level.height, 0);
      levels_.push_back(std::move(level));
      w /= 2;
      h /= 2;
    }
    return 1;
  }
  uint32_t GetAlphaMode() override { return alphaMode_; }
  uint32_t GetPixelFormat() override { return format_; }
  uint32_t GetWidth() override { return width_; }
  uint32_t GetHeight() override { return height_; }
  uint32_t GetBitsPerPixel() override { return bits_; }
  uint32_t GetMipLevels() override { return mipLevels_; }
  // Stores at most 256 entries but logs the count as asked. The previous palette is replaced as a
  // whole.
  void SetPalette(uint32_t count, const uint32_t* argb) override {
    palette.assign(argb, argb + (count > 256 ? 256 : count));
    REC("Texture.SetPalette %u", count);
  }
  void SetPaletteOption(int value) override { REC("Texture.SetPaletteOption %d", value); }
  void SetPaletteOptions(int value2, int value3) override {
    REC("Texture.SetPaletteOptions %d %d", value2, value3);
  }
  // Gives a pointer to the one record inside the texture. Lock fills it, so it describes the level
  // locked last, and it is zeroed before the first Lock.
  void GetLockInfo(const OddiLockInfo** out) override { *out = &info_; }
  // Returns the level's own memory, so what was written earlier is still there. A level out of
  // range gives null and leaves the lock record as it was.
  void* Lock(uint32_t level) override {
    REC("Texture.Lock %u", level);
    if (level >= levels_.size()) return nullptr;
    Level& l = levels_[level];
    info_ = OddiLockInfo{};
    info_.level = level;
    info_.format = format_;
    info_.bitsPerTexel = BytesPerTexel(format_) * 8;
    info_.width = l.width;
    info_.height = l.height;
    info_.pitch = l.pitch;
    Shifts(format_, &info_);
    return l.memory.data();
  }
  void Unlock(uint32_t level) override { REC("Texture.Unlock %u", level); }

  struct Level {
    uint32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> memory;
  };
  // Create rebuilds this list, which ends the life of any pointer an earlier Lock returned.
  std::vector<Level> levels_;
  std::vector<uint32_t> palette;

 private:
  uint32_t error_ = kOddiTexOk;
  uint32_t width_ = 0, height_ = 0, bits_ = 0, alphaMode_ = 0, mipLevels_ = 0, format_ = 0;
  OddiLockInfo info_{};
};

// Keeps what the setters were given so that the getters can return it, and logs the setters. The
// texture pointer is only remembered: the shader neither releases it nor reads through it.
class Shader final : public OddiShader {
 public:
  Shader() { ++Instance().liveObjects; }
  void Release() override {
    REC("Shader.Release %p", static_cast<void*>(this));
    --Instance().liveObjects;
    delete this;
  }
  void SetTexture(OddiTexture* texture) override {
    texture_ = texture;
    REC("Shader.SetTexture %p", static_cast<void*>(texture));
  }
  void SetColour(uint32_t argb) override {
    colour_ = argb;
    REC("Shader.SetColour %08X", argb);
  }
  // Writes through the pointer and returns that same pointer, which must not be null.
  uint32_t* GetColour(uint32_t* out) override {
    *out = colour_;
    return out;
  }
  void SetShaderMode(uint32_t mode) override {
    mode_ = mode;
    REC("Shader.SetShaderMode %u", mode);
  }
  uint32_t GetShaderMode() override { return mode_; }
  void SetBlendFactors(uint32_t source, uint32_t dest) override {
    src_ = source;
    dst_ = dest;
    REC("Shader.SetBlendFactors %u %u", source, dest);
  }
  void GetBlendFactors(uint32_t* source, uint32_t* dest) override {
    *source = src_;
    *dest = dst_;
  }
  void SetShaderSwitch(uint32_t on) override {
    switch_ = on;
    REC("Shader.SetShaderSwitch %u", on);
  }
  uint32_t GetShaderSwitch() override { return switch_; }
  // The options are one bit mask: with 1 set, turning on bit 4 gives 5, and turning it off gives 1
  // again. GetShaderOption answers 1 or 0 rather than the bit itself.
  void SetShaderOption(uint32_t bit, uint32_t value) override {
    if (value) options_ |= bit;
    else options_ &= ~bit;
    REC("Shader.SetShaderOption %u %u", bit, value);
  }
  uint32_t GetShaderOption(uint32_t bit) override { return (options_ & bit) ? 1 : 0; }

 private:
  OddiTexture* texture_ = nullptr;
  uint32_t colour_ = 0xFFFFFFFF, mode_ = 0, src_ = 1, dst_ = 0, switch_ = 0, options_ = 0;
};

// Holds real, zeroed pixel memory, but only callers change it, through Lock. The copy and draw
// calls leave it untouched. The depth is expected to be 16 or 32, which Display checks before it
// creates one.
class Surface final : public OddiSurface {
 public:
  Surface(uint32_t width, uint32_t height, uint32_t bits) : width_(width), height_(height), bits_(bits) {
    ++Instance().liveObjects;
    // Rows follow each other without padding: 640 pixels at 16 bits give a pitch of 1280 bytes.
    pitch_ = width * (bits / 8);
    memory_.assign(static_cast<size_t>(pitch_) * height, 0);
  }
  void Release() override {
    REC("Surface.Release %p", static_cast<void*>(this));
    --Instance().liveObjects;
    delete this;
  }
  // These shifts work the opposite way to the texture's: they unpack a pixel to 8 bits. For 565
  // red, 0xF800 is masked, shifted right by 11 to 31, then left by 3 to 248. The order is red,
  // green, blue.
  void GetDesc(OddiSurfaceDesc* out) override {
    out->width = width_;
    out->height = height_;
    out->bitsPerPixel = bits_;
    out->pitch = pitch_;
    out->format = bits_ == 16 ? kOddiFormatRGB565 : kOddiFormatARGB8888;
    const bool rgb565 = bits_ == 16;
    const uint32_t masks[3] = {rgb565 ? 0xF800u : 0xFF0000u, rgb565 ? 0x07E0u : 0xFF00u, rgb565 ? 0x001Fu : 0xFFu};
    const uint32_t right[3] = {rgb565 ? 11u : 16u, rgb565 ? 5u : 8u, 0};
    const uint32_t left[3] = {rgb565 ? 3u : 0u, rgb565 ? 2u : 0u, rgb565 ? 3u : 0u};
    for (int k = 0; k < 3; ++k) out->mask[k] = masks[k], out->rightShift[k] = right[k], out->leftShift[k] = left[k];
  }
  void* Lock() override {
    REC("Surface.Lock %p", static_cast<void*>(this));
    return memory_.data();
  }
  void Unlock() override { REC("Surface.Unlock %p", static_cast<void*>(this)); }
  // Reports success without copying. A null rectangle is logged as four zeros, so the log does not
  // tell it from a rectangle of zeros.
  int CopyScaled(OddiSurface* source, const OddiRect* s, const OddiRect* d) override {
    REC("Surface.CopyScaled %p %d %d %d %d %d %d %d %d", static_cast<void*>(source), s ? s->left : 0,
        s ? s->top : 0, s ? s->right : 0, s ? s->bottom : 0, d ? d->left : 0, d ? d->top : 0,
        d ? d->right : 0, d ? d->bottom : 0);
    return 1;
  }

 private:
  uint32_t width_, height_, bits_, pitch_;
  std::vector<uint8_t> memory_;
};

// Owns its draw and front surfaces, which are made when first asked for. The size comes from
// ChangeMode or else from the script, and the depth from ChangeMode or Setup, whichever came last.
class Display final : public OddiDisplay {
 public:
  explicit Display(int index) {
    ++Instance().liveObjects;
    REC("Display.Create %d", index);
  }
  // The screen surfaces go with the display, each through its own Release so that the live count
  // falls too. Callers must not release them themselves.
  ~Display() {
    if (draw_) draw_->Release();
    if (front_) front_->Release();
  }
  void Release() override {
    REC("Display.Release");
    --Instance().liveObjects;
    delete this;
  }
  intptr_t HandleMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    REC("Display.HandleMessage %p %u %lu %ld", window, message, static_cast<unsigned long>(wparam),
        static_cast<long>(lparam));
    return 0;
  }
  int Open(void* window) override {
    REC("Display.Open %p", window);
    return 1;
  }
  // The new size and depth apply to screen surfaces made after this call. Any depth other than 32
  // is kept as 16.
  int ChangeMode(uint32_t width, uint32_t height, uint32_t bits) override {
    REC("Display.ChangeMode %u %u %u", width, height, bits);
    width_ = width;
    height_ = height;
    bits_ = bits == 32 ? 32 : 16;
    return 1;
  }
  // Only the depth is kept. The width and height are logged, but the display's size still comes
  // from ChangeMode or the script.
  int Setup(const OddiDisplaySetup* s) override {
    REC("Display.Setup %u %u %u %u %u %u %u %u", s->width, s->height, s->bitsPerPixel, s->windowed,
        s->value4, s->value5, s->value6, s->value7);
    // The screen surfaces take the set-up's depth: 32 bits, or 16 for any other.
    bits_ = s->bitsPerPixel == 32 ? 32 : 16;
    return 1;
  }
  // The first call fixes the surface's size and depth, and later calls return the same pointer.
  OddiSurface* GetDrawSurface() override {
    if (!draw_) draw_ = new Surface(Width(), Height(), bits_);
    return draw_;
  }
  OddiSurface* GetFrontSurface() override {
    if (!front_) front_ = new Surface(Width(), Height(), bits_);
    return front_;
  }
  uint32_t GetHeight() override { return Height(); }
  uint32_t GetWidth() override { return Width(); }
  void Present(uint32_t flags) override { REC("Display.Present %u", flags); }
  // Unlike the screen surfaces, this one belongs to the caller, who has to release it. A zero side
  // or a depth other than 16 or 32 gives null, after the call has been logged.
  OddiSurface* CreateSurface(uint32_t width, uint32_t height, uint32_t bits, uint32_t r1, uint32_t r2) override {
    REC("Display.CreateSurface %u %u %u %u %u", width, height, bits, r1, r2);
    if (width == 0 || height == 0 || (bits != 16 && bits != 32)) return nullptr;
    return new Surface(width, height, bits);
  }
  int DrawSurface(OddiSurface* source, const OddiRect* s, const OddiRect* d, uint32_t flags) override {
    REC("Display.DrawSurface %p %d %d %d %d %d %d %d %d %u", static_cast<void*>(source), s ? s->left : 0,
        s ? s->top : 0, s ? s->right : 0, s ? s->bottom : 0, d ? d->left : 0, d ? d->top : 0,
        d ? d->right : 0, d ? d->bottom : 0, flags);
    return 1;
  }

 private:
  // Zero means that no mode has been set, and the script's screen size is then read at the moment
  // of the call.
  uint32_t Width() const { return width_ ? width_ : Instance().script.screenWidth; }
  uint32_t Height() const { return height_ ? height_ : Instance().script.screenHeight; }
  uint32_t width_ = 0, height_ = 0, bits_ = 16;
  Surface* draw_ = nullptr;
  Surface* front_ = nullptr;
};

// Keeps the render state its getters report and logs the rest. The draw calls record the shader
// and the counts, and only DrawQuad and DrawScreenQuads look into vertex data.
class RenderContext final : public OddiRenderContext {
 public:
  RenderContext() {
    ++Instance().liveObjects;
    // The number of lights is fixed here, so changing the script later does not affect a context
    // that already exists.
    lights_.resize(Instance().script.lightCount);
  }
  void Release() override {
    REC("Context.Release");
    --Instance().liveObjects;
    delete this;
  }
  void BeginFrame() override { REC("Context.BeginFrame"); }
  void EndFrame() override { REC("Context.EndFrame"); }
  void BeginScene() override { REC("Context.BeginScene"); }
  void EndScene() override { REC("Context.EndScene"); }
  // The flag is a mask, so one call can switch several bits. IsStateEnabled answers 1 when at
  // least one bit of its mask is set.
  void EnableState(uint32_t flag, uint32_t on) override {
    if (on) states_ |= flag;
    else states_ &= ~flag;
    REC("Context.EnableState %X %u", flag, on);
  }
  uint32_t IsStateEnabled(uint32_t flag) override { return (states_ & flag) ? 1 : 0; }
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) override {
    REC("Context.DrawText %d %d %08X %s", x, y, argb, text ? text : "");
  }
  // Only the pointer is kept, not the data, so the memory must stay valid until the last
  // DrawScreenQuads that reads it. Stream numbers of 8 and above are logged but not stored.
  void SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) override {
    REC("Context.SetStream %u %p %u %u", stream, data, stride, count);
    if (stream < kStreams) streams_[stream] = Stream{data, stride, count};
  }
  void DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) override {
    REC("Context.DrawSequential %p %u %u", static_cast<void*>(shader), kind, count);
  }
  void DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) override {
    REC("Context.DrawPrimitives %p %u %u", static_cast<void*>(shader), kind, count);
  }
  void DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) override {
    REC("Context.DrawScreenQuads %p %u %u", static_cast<void*>(shader), kind, count);
    // Leaves before touching the streams when there is nothing to log, so the loop below can call
    // Rec directly without testing again for each corner.
    if (!Instance().IsLogging() || kind != kOddiPrimQuads) return;
    // Each corner as the bound streams hold it: position, uv, colour.
    const Stream& p = streams_[kOddiStreamPosition];
    const Stream& uv = streams_[kOddiStreamUV];
    const Stream& c = streams_[kOddiStreamColour];
    // Four corners per quad, but no more than the position stream holds: 2 quads ask for 8, and a
    // stream of 6 gives 6 lines. An unbound stream has a count of 0 and gives none.
    for (uint32_t i = 0; i < count * 4 && i < p.count; ++i) {
      float xyz[3] = {}, st[2] = {};
      uint32_t argb = 0xFFFFFFFF;
      // Copied with memcpy because an arbitrary stride need not leave floats aligned. The position
      // must be the first three floats of each element.
      std::memcpy(xyz, static_cast<const uint8_t*>(p.data) + static_cast<size_t>(i) * p.stride, sizeof xyz);
      // A corner without a uv is logged as 0 0, and one without a colour as FFFFFFFF, so missing
      // streams still give full lines.
      if (uv.data && i < uv.count)
        std::memcpy(st, static_cast<const uint8_t*>(uv.data) + static_cast<size_t>(i) * uv.stride, sizeof st);
      if (c.data && i < c.count)
        std::memcpy(&argb, static_cast<const uint8_t*>(c.data) + static_cast<size_t>(i) * c.stride, sizeof argb);
      Rec("Context.ScreenCorner %g %g %g %g %g %08X", xyz[0], xyz[1], xyz[2], st[0], st[1], argb);
    }
  }
  void Joint(uint32_t first, uint32_t count) override { REC("Context.Joint %u %u", first, count); }
  void PrepareVertices(uint32_t first, uint32_t count) override {
    REC("Context.PrepareVertices %u %u", first, count);
  }
  // Logs the first corner only, which is enough to tell quads apart by place. The quad must not be
  // null.
  void DrawQuad(OddiShader* shader, const OddiQuad* q) override {
    REC("Context.DrawQuad %p %g %g %g", static_cast<void*>(shader), q->position[0][0], q->position[0][1],
        q->position[0][2]);
  }
  void DrawStrip(OddiShader* shader, const float*, const OddiStripVertex*, uint32_t count) override {
    REC("Context.DrawStrip %p %u", static_cast<void*>(shader), count);
  }
  void DrawTLPolygon(OddiShader* shader, const OddiTLVertex*, uint32_t count) override {
    REC("Context.DrawTLPolygon %p %u", static_cast<void*>(shader), count);
  }
  void SetAlphaRef(float value) override {
    alphaRef_ = value;
    REC("Context.SetAlphaRef %g", value);
  }
  float GetAlphaRef() override { return alphaRef_; }
  void SetFillMode(uint32_t mode) override {
    fill_ = mode;
    REC("Context.SetFillMode %u", mode);
  }
  uint32_t GetFillMode() override { return fill_; }
  void SetDepthWrite(uint32_t on) override { REC("Context.SetDepthWrite %u", on); }
  void SetDepthRange(float n, float f) override {
    depthNear_ = n;
    depthFar_ = f;
    REC("Context.SetDepthRange %g %g", n, f);
  }
  void GetDepthRange(float* n, float* f) override {
    *n = depthNear_;
    *f = depthFar_;
  }
  void SetDepthMode(uint32_t mode) override {
    depthMode_ = mode;
    REC("Context.SetDepthMode %u", mode);
  }
  uint32_t GetDepthMode() override { return depthMode_; }
  uint32_t GetLightCount() override { return static_cast<uint32_t>(lights_.size()); }
  void SetAmbient(const uint32_t* argb) override { REC("Context.SetAmbient %08X", argb ? *argb : 0u); }
  // A slot beyond the light count is logged but not stored, and IsLightEnabled then answers 0 for
  // it.
  void EnableLight(uint32_t slot, uint32_t on) override {
    if (slot < lights_.size()) lights_[slot].on = on;
    REC("Context.EnableLight %u %u", slot, on);
  }
  uint32_t IsLightEnabled(uint32_t slot) override { return slot < lights_.size() ? lights_[slot].on : 0; }
  void SetLightColour(uint32_t slot, uint32_t argb) override {
    REC("Context.SetLightColour %u %08X", slot, argb);
  }
  void SetLightVector(uint32_t slot, const float* v) override {
    // The vector is stored as given, without normalising it.
    if (slot < lights_.size()) std::memcpy(lights_[slot].vector, v, sizeof(float) * 3);
    REC("Context.SetLightVector %u %.4f %.4f %.4f", slot, v[0], v[1], v[2]);
  }
  // A slot out of range gives the zero vector, which differs from the 0 0 1 of a light that was
  // never set.
  void GetLightVector(uint32_t slot, float* out) override {
    if (slot < lights_.size()) std::memcpy(out, lights_[slot].vector, sizeof(float) * 3);
    else out[0] = out[1] = out[2] = 0.0f;
  }
  void SetTextureBlend(uint32_t mode) override {
    blend_ = mode;
    REC("Context.SetTextureBlend %u", mode);
  }
  uint32_t GetTextureBlend() override { return blend_; }
  void SetTextureAddress(uint32_t mode) override {
    address_ = mode;
    REC("Context.SetTextureAddress %u", mode);
  }
  uint32_t GetTextureAddress() override { return address_; }
  void SetFilter(uint32_t mode) override {
    filter_ = mode;
    REC("Context.SetFilter %u", mode);
  }
  uint32_t GetFilter() override { return filter_; }
  void SetFog(uint32_t enable, float start, float end, const uint32_t* argb) override {
    REC("Context.SetFog %u %g %g %08X", enable, start, end, argb ? *argb : 0u);
  }
  void SetClearColour(uint32_t argb) override { REC("Context.SetClearColour %08X", argb); }
  // Takes 12 floats. The copy keeps full precision, while the log line rounds to four decimals so
  // that lines can be compared as text.
  void SetWorldMatrix(const float* m) override {
    std::memcpy(world, m, sizeof world);
    REC("Context.SetWorldMatrix %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", m[0], m[1],
        m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  }
  void SetViewport(float x, float y, float w, float h) override {
    REC("Context.SetViewport %g %g %g %g", x, y, w, h);
  }
  void SetFieldOfView(float h, float v) override { REC("Context.SetFieldOfView %g %g", h, v); }
  void SetNearPlane(float value) override {
    near_ = value;
    REC("Context.SetNearPlane %g", value);
  }
  float GetNearPlane() override { return near_; }
  void SetFarPlane(float value) override {
    far_ = value;
    REC("Context.SetFarPlane %g", value);
  }
  float GetFarPlane() override { return far_; }
  void SetCullMode(uint32_t mode) override {
    cull_ = mode;
    REC("Context.SetCullMode %u", mode);
  }
  uint32_t GetCullMode() override { return cull_; }
  void SetClipRect2D(int32_t l, int32_t t, int32_t r, int32_t b) override {
    REC("Context.SetClipRect2D %d %d %d %d", l, t, r, b);
  }
  uint32_t GetMaxTextureSize() override { return Instance().script.maxTextureSize; }
  // The answer comes from the script by code, and 0 stands for a code with no entry. Using find
  // keeps the lookup from adding entries to the script.
  intptr_t Escape(uint32_t code, intptr_t value) override {
    REC("Context.Escape %X %ld", code, static_cast<long>(value));
    const auto& answers = Instance().script.escapeAnswers;
    const auto answer = answers.find(code);
    return answer == answers.end() ? 0 : answer->second;
  }
  // Returns 1 for any code. A gamma payload must hold three floats, and other payloads are logged
  // by address and not read.
  intptr_t EscapeWithPointer(uint32_t code, const void* payload) override {
    // The gamma's three values are logged, so a caller's level can be checked.
    if (code == kOddiEscGamma && payload) {
      const auto* rgb = static_cast<const float*>(payload);
      REC("Context.EscapeWithPointer %X gamma %.2f %.2f %.2f", code, rgb[0], rgb[1], rgb[2]);
      return 1;
    }
    REC("Context.EscapeWithPointer %X %p", code, payload);
    return 1;
  }

  // Starts as a 3x3 identity followed by three zeros.
  float world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

 private:
  struct Light {
    uint32_t on = 0;
    float vector[3] = {0, 0, 1};
  };
  std::vector<Light> lights_;
  struct Stream {
    const void* data = nullptr;
    uint32_t stride = 0, count = 0;
  };
  static constexpr uint32_t kStreams = 8;
  Stream streams_[kStreams];
  // These are the values the getters return until a setter is called.
  uint32_t states_ = 0, fill_ = 0, blend_ = 0, address_ = 0, filter_ = 0, cull_ = 1, depthMode_ = 0;
  float alphaRef_ = 0, near_ = 1, far_ = 100000, depthNear_ = 0, depthFar_ = 1;
};

// Builds its description and its display list once, in the constructor, from the script as it
// stands then. GetInfo and EnumDisplays hand out pointers into the device, so what they return
// lives only as long as it does.
class Device final : public OddiDevice {
 public:
  Device() {
    ++Instance().liveObjects;
    const Script& s = Instance().script;
    info_ = OddiDeviceInfo{};
    info_.version = ODDI_VERSION;
    info_.subVersion = ODDI_SUBVERSION;
    std::snprintf(info_.name, sizeof info_.name, "%s", "oddirec");
    info_.kind = s.kind;
    info_.caps = s.caps;
    // Both modes have the script's screen size and differ only in depth, 16 and 32 bits.
    modes_[0] = OddiMode{0, s.screenWidth, s.screenHeight, 16};
    modes_[1] = OddiMode{0, s.screenWidth, s.screenHeight, 32};
    // The script's list sets the number of displays: one for each word, which is copied to the
    // display's primary field, with the position in the list as its id. An empty list gives a
    // device with no displays.
    for (size_t i = 0; i < s.primaryWords.size(); ++i) {
      OddiDisplayDesc d{};
      d.id = static_cast<uint32_t>(i);
      std::snprintf(d.name, sizeof d.name, "recorder display %zu", i);
      d.primary = s.primaryWords[i];
      d.modeCount = 2;
      // All displays share the device's one mode array.
      d.modes = modes_;
      displays_.push_back(d);
    }
  }
  void Release() override {
    REC("Device.Release");
    --Instance().liveObjects;
    delete this;
  }
  void GetInfo(const OddiDeviceInfo** out) override {
    REC("Device.GetInfo");
    *out = &info_;
  }
  // The list does not change after construction, so the pointer stays good until the device is
  // released.
  int EnumDisplays(const OddiDisplayDesc** out) override {
    REC("Device.EnumDisplays");
    *out = displays_.data();
    return static_cast<int>(displays_.size());
  }
  // The sign is tested before the cast, which would turn a negative index into a huge one. Each
  // successful call makes a new display that the caller releases.
  OddiDisplay* OpenDisplay(int index) override {
    REC("Device.OpenDisplay %d", index);
    if (index < 0 || static_cast<size_t>(index) >= displays_.size()) return nullptr;
    return new Display(index);
  }
  // The display is logged only as present or null and is not tied to the context. A scripted
  // failure returns null after the line is written, so the attempt still shows in the log.
  OddiRenderContext* NewRenderContext(OddiDisplay* display) override {
    REC("Device.NewRenderContext %s", display ? "display" : "null");
    if (Instance().script.newRenderContextFails) return nullptr;
    return new RenderContext();
  }
  OddiTexture* NewTexture() override {
    // Created before the log line is written, because the line carries the new object's address,
    // which later Release lines repeat.
    Texture* t = new Texture();
    REC("Device.NewTexture %p", static_cast<void*>(t));
    return t;
  }
  OddiShader* NewShader() override {
    Shader* s = new Shader();
    REC("Device.NewShader %p", static_cast<void*>(s));
    return s;
  }

 private:
  OddiDeviceInfo info_;
  OddiMode modes_[2];
  std::vector<OddiDisplayDesc> displays_;
};

}  // namespace

// The checks run in a fixed order: a null out fails first, then a wrong version, then the scripted
// result, so a script cannot hide a version mismatch. From the second check on, out holds null
// unless a device was made. The sub number is logged but not compared.
int Create(int version, int sub, OddiDevice** out) {
  REC("oddiCreate %d %d", version, sub);
  if (!out) return kOddiCreateFailed;
  *out = nullptr;
  int result = Instance().script.createResult;
  if (version != ODDI_VERSION) return kOddiCreateBadVersion;
  if (result != kOddiCreateOk) return result;
  // The exported function that calls this has C linkage, so an exception such as a failed
  // allocation is turned into an error code here instead of reaching the caller.
  try {
    *out = new Device();
  } catch (...) {
    return kOddiCreateFailed;
  }
  return kOddiCreateOk;
}

}  // namespace oddirec
