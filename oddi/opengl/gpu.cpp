// The GL side: the context (SDL on a window, surfaceless EGL without one), the
// two programs, the frame objects, textures and samplers, and the draws.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "opengl/driver.h"

namespace oddigl {
namespace {

// Screen polygons arrive in pixels from the top-left with their depth value and
// w; the position goes out so that after the divide the pixel, the depth and
// the perspective interpolation are the front end's own.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUV;
layout(location = 3) in float aRhw;
uniform vec2 uScreen;
out vec4 vColour;
out vec2 vUV;
noperspective out float vRhw;
void main() {
  float w = aPosition.w;
  vec2 ndc = vec2(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0);
  gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
  vColour = aColour;
  vUV = aUV;
  vRhw = aRhw;
}
)";

// The texture blend, alpha test, linear fog in view z and the ordered dither;
// the blend itself is GL's.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vUV;
noperspective in float vRhw;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform int uBlend;
uniform int uAlphaTest;
uniform float uAlphaRef;
uniform int uFog;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
uniform int uDither;
uniform int uQuantise;
uniform vec2 uScreen;
out vec4 oColour;
const float kDither[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                    3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
  vec4 f = vColour;
  vec4 C = f;
  if (uHasTexture != 0) {
    vec4 t = texture(uTexture, vUV);
    if (uBlend == 0) C = t;
    else if (uBlend == 1) C = vec4(f.rgb * (1.0 - t.a) + t.rgb * t.a, f.a);
    else if (uBlend == 2) C = vec4(t.rgb * f.rgb, t.a);
    else if (uBlend == 3) C = t * f;
    else if (uBlend == 4) C = vec4(min(t.rgb + f.rgb, vec3(1.0)), f.a);
    else C = vec4(t.rgb * f.rgb, f.a);
  }
  if (uAlphaTest != 0 && C.a < uAlphaRef) discard;
  if (uFog != 0) {
    float z = vRhw > 0.0 ? 1.0 / vRhw : 0.0;
    float k = clamp((uFogRange.y - z) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    C.rgb = C.rgb * k + uFogColour * (1.0 - k);
  }
  // The frame keeps 5, 6 and 5 bits. An opaque colour is quantised here as the
  // software frame does it (to nearest, or with the ordered dither's bias), and
  // written as an exact step, which any conversion to the frame keeps; a blended
  // one gets the dither's offset and GL's own conversion after the blend.
  float bias = 0.5;
  if (uDither != 0) {
    int x = int(gl_FragCoord.x);
    int y = int(uScreen.y) - 1 - int(gl_FragCoord.y);
    bias = (kDither[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0;
  }
  const vec3 kSteps = vec3(31.0, 63.0, 31.0);
  if (uQuantise != 0) C.rgb = min(floor(clamp(C.rgb, 0.0, 1.0) * kSteps + bias), kSteps) / kSteps;
  else if (uDither != 0) C.rgb = clamp(C.rgb, 0.0, 1.0) + (bias - 0.5) / kSteps;
  oColour = C;
}
)";

// The final pass onto the window: the front frame through the presenting gamma.
const char* kGammaVertexShader = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vUV = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is raised to one over its gamma, so a gamma of 1 leaves the frame as it is, and a
// gamma of 2 lifts 0.25 to 0.5. The three values are divisors and must not be zero.
const char* kGammaFragmentShader = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uFrame;
uniform vec3 uGamma;
out vec4 oColour;
void main() {
  vec3 c = texture(uFrame, vUV).rgb;
  oColour = vec4(pow(c, vec3(1.0) / uGamma), 1.0);
}
)";

// Blend codes to GL factors; the frame has no alpha, so GL reads destination alpha as 1.
constexpr GLenum kBlendFactors[11] = {GL_ZERO,
                                      GL_ONE,
                                      GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR,
                                      GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA,
                                      GL_SRC_ALPHA_SATURATE};

// Debug builds ask for a debug context and log GL's own messages (KHR_debug); other
// builds never ask, so no message costs a frame anything.
#ifdef NDEBUG
constexpr bool kDebugOutput = false;
#else
constexpr bool kDebugOutput = true;
#endif

// The signature and calling convention must match what glDebugMessageCallback expects. MakeObjects
// installs it in synchronous mode, so it runs inside the GL call that raised the message.
void APIENTRY LogDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                              const GLchar* message, const void*) {
  // The %.*s below needs a byte count. A negative length is taken to mean a null-terminated
  // message and is measured here.
  const int n = length < 0 ? int(std::strlen(message)) : int(length);
  std::fprintf(stderr, "oddiglr: GL debug message %u (source 0x%x, type 0x%x, severity 0x%x): %.*s\n", id, source, type,
               severity, n, message);
}

// The two loaders share one signature so that Load can fill its table from EGL or from SDL without
// knowing which made the context.
void* EglLoader(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
void* SdlLoader(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

// The macro pastes "gl" before each listed name, so GenTextures is looked up as glGenTextures. A
// missing entry does not end the loop: one run logs every missing name, and only then does the
// result turn false.
bool Api::Load(void* (*loader)(const char* name)) {
  bool ok = true;
#define ODDIGL_LOAD(type, name)                                            \
  name = reinterpret_cast<type>(loader("gl" #name));                       \
  if (!name) {                                                             \
    std::fprintf(stderr, "oddiglr: missing GL entry point gl%s\n", #name); \
    ok = false;                                                            \
  }
  ODDIGL_FUNCTIONS(ODDIGL_LOAD)
#undef ODDIGL_LOAD
  if (kDebugOutput) {
    // These two are optional. A null here leaves ok alone, and MakeObjects then goes without debug
    // output.
    DebugMessageCallback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(loader("glDebugMessageCallback"));
    DebugMessageInsert = reinterpret_cast<PFNGLDEBUGMESSAGEINSERTPROC>(loader("glDebugMessageInsert"));
  }
  return ok;
}

// Gives the largest power of two within both GL's limit and the front end's. With a cap of 3000, p
// doubles up to 2048 and stops because 4096 is too large. A limit of zero or less counts as 1, so
// the result is at least 1.
uint32_t PowerOfTwoTextureLimit(int limit) {
  const uint32_t cap = std::min<uint32_t>(limit > 0 ? uint32_t(limit) : 1u, oddicommon::kMaxTextureSide);
  uint32_t p = 1;
  while (p * 2 <= cap) p *= 2;
  return p;
}

// Makes a 3.3 core context current and loads the entry points through the matching loader. A false
// return may leave a context behind in the fields, and Open then calls Close to remove it.
bool Gpu::MakeContext(SDL_Window* window) {
  if (window) {
    // SDL reads the version, profile and debug flag while it creates the context, so they have to
    // be set before that call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, kDebugOutput ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      std::fprintf(stderr, "oddiglr: no OpenGL 3.3 context on the window: %s\n", SDL_GetError());
      return false;
    }
    // Stored before the entry points are loaded, so that Close can still find and delete the
    // context if Load fails.
    sdlContext_ = context;
    window_ = window;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);  // never wait for the vertical sync
    return gl_.Load(SdlLoader);
  }
  // This is an extension function, so it is fetched at run time and may be absent.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    std::fprintf(stderr, "oddiglr: EGL has no platform displays\n");
    return false;
  }
  // The surfaceless platform has no native display to name, so the default one is passed.
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    std::fprintf(stderr, "oddiglr: no surfaceless EGL display\n");
    return false;
  }
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // The extension is what allows eglMakeCurrent below to work with no surface at all. EGL creates
  // OpenGL ES contexts unless told otherwise, so desktop GL has to be bound before
  // eglCreateContext.
  if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
    std::fprintf(stderr, "oddiglr: EGL cannot make a surfaceless OpenGL context\n");
    return false;
  }
  // The debug attribute (EGL 1.5) goes only into debug builds' request.
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               kDebugOutput ? EGL_CONTEXT_OPENGL_DEBUG : EGL_NONE,
                               EGL_TRUE,
                               EGL_NONE};
  // In builds without debug output the list ends at the first EGL_NONE, and the EGL_TRUE after it
  // is not read. No config is needed because this context is never given a surface.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "oddiglr: EGL refused an OpenGL 3.3 core context (0x%x)\n", eglGetError());
    return false;
  }
  // Kept before eglMakeCurrent and Load, either of which can fail, so that Close has the pair it
  // needs to destroy the context.
  eglDisplay_ = display;
  eglContext_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return false;
  return gl_.Load(EglLoader);
}

// GL calls go to whichever context is current on the thread, and other code may have changed it.
// Methods that issue GL calls start here, while helpers such as DropFrames, Upload and Sampler
// rely on their caller having done so. Without a context it does nothing.
void Gpu::Use() {
  if (sdlContext_) {
    if (SDL_GL_GetCurrentContext() != sdlContext_) SDL_GL_MakeCurrent(window_, sdlContext_);
  } else if (eglContext_) {
    if (eglGetCurrentContext() != eglContext_) eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext_);
  }
}

namespace {

// True when the shader or program reports the status; otherwise its log goes to stderr
// after the failure's text.
template <typename GetStatus, typename GetLog>
bool Reports(unsigned object, GLenum status, GetStatus getStatus, GetLog getLog, const char* failure) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return true;
  // Zero-filled and offered to GL one byte short, so the text stays terminated even when the log
  // is cut.
  char log[1024] = {};
  getLog(object, sizeof log - 1, nullptr, log);
  std::fprintf(stderr, "oddiglr: %s: %s\n", failure, log);
  return false;
}

// Returns 0 on failure, after deleting the shader. GL does not give 0 to a real shader, so callers
// can use it as the failure mark.
unsigned Compile(const Api& gl, GLenum type, const char* source) {
  const unsigned shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  if (Reports(shader, GL_COMPILE_STATUS, gl.GetShaderiv, gl.GetShaderInfoLog, "shader does not compile")) return shader;
  gl.DeleteShader(shader);
  return 0;
}

unsigned Link(const Api& gl, const char* vertex, const char* fragment) {
  // Both stages are compiled before either is checked, so one run logs the errors of both. A stage
  // that did compile is deleted when the other failed.
  const unsigned vs = Compile(gl, GL_VERTEX_SHADER, vertex), fs = Compile(gl, GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return 0;
  }
  const unsigned program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  // Deleting an attached shader only marks it. GL frees it together with the program, so the
  // program is the one name left to look after.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  if (Reports(program, GL_LINK_STATUS, gl.GetProgramiv, gl.GetProgramInfoLog, "program does not link")) return program;
  gl.DeleteProgram(program);
  return 0;
}

}  // namespace

// Needs the context current and the entry points loaded. Besides the objects it sets state that
// the draws depend on and do not set again: depth clamping, the depth comparison and the pixel
// alignment. On failure the names made so far stay in the fields for Close to delete.
bool Gpu::MakeObjects() {
  const Api& gl = gl_;
  // Load fetches this pointer only in debug builds, and the driver may still lack it, so the
  // pointer itself is the test.
  debugOutput_ = gl.DebugMessageCallback != nullptr;
  if (debugOutput_) {
    gl.Enable(GL_DEBUG_OUTPUT);
    gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // on the calling thread, so the log line follows its call
    gl.DebugMessageCallback(LogDebugMessage, nullptr);
  }
  program_ = Link(gl, kVertexShader, kFragmentShader);
  gammaProgram_ = Link(gl, kGammaVertexShader, kGammaFragmentShader);
  if (!program_ || !gammaProgram_) return false;
  u_.screen = gl.GetUniformLocation(program_, "uScreen");
  u_.texture = gl.GetUniformLocation(program_, "uTexture");
  u_.hasTexture = gl.GetUniformLocation(program_, "uHasTexture");
  u_.blend = gl.GetUniformLocation(program_, "uBlend");
  u_.alphaTest = gl.GetUniformLocation(program_, "uAlphaTest");
  u_.alphaRef = gl.GetUniformLocation(program_, "uAlphaRef");
  u_.fog = gl.GetUniformLocation(program_, "uFog");
  u_.fogColour = gl.GetUniformLocation(program_, "uFogColour");
  u_.fogRange = gl.GetUniformLocation(program_, "uFogRange");
  u_.dither = gl.GetUniformLocation(program_, "uDither");
  u_.quantise = gl.GetUniformLocation(program_, "uQuantise");
  gammaTexture_ = gl.GetUniformLocation(gammaProgram_, "uFrame");
  gamma_ = gl.GetUniformLocation(gammaProgram_, "uGamma");
  // A core profile refuses to draw with no vertex array bound, even when the shader reads no
  // attributes. Present binds this empty one for the gamma pass.
  gl.GenVertexArrays(1, &emptyVao_);
  gl.GenVertexArrays(1, &vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each attribute pointer remembers the buffer bound when it is set, so vbo_ is bound first.
  // Upload later replaces that buffer's contents under the same name, which keeps these pointers
  // valid. The locations 0 to 3 must match the layout lines of the vertex shader.
  const GLsizei stride = sizeof(GpuVertex);
  gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, c)));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
  gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, rhw)));
  for (unsigned i = 0; i < 4; ++i) gl.EnableVertexAttribArray(i);
  GLint limit = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  maxTexture_ = PowerOfTwoTextureLimit(limit);
  // The front end clips at the near plane; GL's own depth clipping would clip
  // differently, so depths are clamped instead.
  gl.Enable(GL_DEPTH_CLAMP);
  gl.Disable(GL_DITHER);  // the shader dithers, by the frame's own matrix
  // With less-or-equal, geometry drawn again at the same depth still passes.
  gl.DepthFunc(GL_LEQUAL);
  // Rows are packed tightly. A 565 row 3 pixels wide is 6 bytes, but GL's default alignment of 4
  // would step 8 bytes and shear the picture.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return true;
}

// Frame 0 is the one drawn into and frame 1 is the front frame that Present fills. Both start
// black, and frame 0 is left bound. Old names must have gone through DropFrames first, since the
// fields are overwritten here.
bool Gpu::MakeFrames() {
  const Api& gl = gl_;
  gl.GenTextures(2, frameTexture_);
  gl.GenFramebuffers(2, frameFbo_);
  gl.GenRenderbuffers(1, &depth_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
  // One depth buffer is enough: it is attached to frame 0 only, because the front frame receives
  // copies and not draws.
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, GLsizei(width_), GLsizei(height_));
  for (int i = 0; i < 2; ++i) {
    gl.BindTexture(GL_TEXTURE_2D, frameTexture_[i]);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, GLsizei(width_), GLsizei(height_), 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                  nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[i]);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture_[i], 0);
    if (i == 0) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "oddiglr: the %dx%d RGB565 frame cannot be drawn into\n", int(width_), int(height_));
      return false;
    }
    // After a Resize the last draw may have left the scissor on or depth writes off. Either would
    // limit glClear, so both are reset to reach the whole frame.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.ClearDepth(1.0);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | (i == 0 ? GL_DEPTH_BUFFER_BIT : 0));
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[0]);
  return true;
}

// Needs the context current. The names return to 0, so a second call deletes nothing. Frames are
// made in pairs, which is why testing the first name covers both.
void Gpu::DropFrames() {
  const Api& gl = gl_;
  if (frameFbo_[0]) gl.DeleteFramebuffers(2, frameFbo_);
  if (frameTexture_[0]) gl.DeleteTextures(2, frameTexture_);
  if (depth_) gl.DeleteRenderbuffers(1, &depth_);
  frameFbo_[0] = frameFbo_[1] = frameTexture_[0] = frameTexture_[1] = depth_ = 0;
}

// Any earlier context is closed first. The steps depend on each other: objects need the loaded
// entry points, and frames need the size set above them. ready_ is set only once all three
// succeed, and it is what lets the drawing and reading methods touch GL.
bool Gpu::Open(SDL_Window* window, uint32_t width, uint32_t height) {
  Close();
  // A frame's number moves whenever its content may change, so a copy taken under an older number
  // is out of date. Draw and ClearRect raise frame 0, Present raises frame 1, and Write raises the
  // one it fills.
  ++frameVersion_[0], ++frameVersion_[1];
  width_ = width;
  height_ = height;
  if (!MakeContext(window) || !MakeObjects() || !MakeFrames()) {
    Close();
    return false;
  }
  ready_ = true;
  return true;
}

// Before Open this only records the size. Otherwise both frames are made again in black and their
// old pixels are lost, while textures, samplers and programs survive. If the new frames cannot be
// made, the whole device is closed.
bool Gpu::Resize(uint32_t width, uint32_t height) {
  ++frameVersion_[0], ++frameVersion_[1];
  width_ = width;
  height_ = height;
  if (!ready_) return true;
  Use();
  DropFrames();
  if (MakeFrames()) return true;
  Close();
  return false;
}

// Works from any stage that Open reached, because names still 0 are skipped. GL objects go first,
// while their context is current, then the context is released and destroyed, and last the fields
// return to their unopened state.
void Gpu::Close() {
  if (sdlContext_ || eglContext_) {
    Use();
    const Api& gl = gl_;
    // A null pointer here means the entry points were not loaded, in which case MakeObjects did
    // not run and there is nothing to delete.
    if (gl.DeleteTextures) {
      DropFrames();
      for (auto& [texture, t] : textures_) gl.DeleteTextures(1, &t.name);
      for (auto& row : samplers_)
        for (unsigned& s : row)
          if (s) gl.DeleteSamplers(1, &s), s = 0;
      if (vbo_) gl.DeleteBuffers(1, &vbo_);
      if (vao_) gl.DeleteVertexArrays(1, &vao_);
      if (emptyVao_) gl.DeleteVertexArrays(1, &emptyVao_);
      if (program_) gl.DeleteProgram(program_);
      if (gammaProgram_) gl.DeleteProgram(gammaProgram_);
    }
  }
  textures_.clear();
  vbo_ = vao_ = emptyVao_ = program_ = gammaProgram_ = 0;
  if (sdlContext_) {
    // The context is detached from the thread before it is deleted.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
  }
  if (eglContext_) {
    eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(eglDisplay_, eglContext_);
  }
  sdlContext_ = eglContext_ = eglDisplay_ = nullptr;
  window_ = nullptr;
  // The entry points were fetched for the context just destroyed, so the table is emptied with it.
  gl_ = Api{};
  ready_ = false;
  debugOutput_ = false;
}

// The result has width times height pixels in every case, and they are all zero while the device
// is not ready.
void Gpu::Read(bool front, std::vector<uint16_t>* out) {
  out->assign(size_t(width_) * height_, 0);
  if (!ready_) return;
  Use();
  std::vector<uint16_t> rows(out->size());
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_[front ? 1 : 0]);
  gl_.ReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rows.data());
  // Binding to GL_FRAMEBUFFER restores both the read and the draw target to frame 0.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[0]);
  // GL's rows run bottom-up; surfaces are top-down.
  for (uint32_t y = 0; y < height_; ++y)
    std::memcpy(out->data() + size_t(y) * width_, rows.data() + size_t(height_ - 1 - y) * width_, size_t(width_) * 2);
}

// Replaces a whole frame. A vector of any other size than width times height is ignored without a
// message.
void Gpu::Write(bool front, const std::vector<uint16_t>& pixels) {
  if (!ready_ || pixels.size() != size_t(width_) * height_) return;
  Use();
  ++frameVersion_[front ? 1 : 0];
  std::vector<uint16_t> rows(pixels.size());
  // Rows are turned over for GL. With a height of 4, the top row 0 goes to row 3 and row 3 goes to
  // row 0.
  for (uint32_t y = 0; y < height_; ++y)
    std::memcpy(rows.data() + size_t(height_ - 1 - y) * width_, pixels.data() + size_t(y) * width_, size_t(width_) * 2);
  gl_.BindTexture(GL_TEXTURE_2D, frameTexture_[front ? 1 : 0]);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width_), GLsizei(height_), GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                    rows.data());
}

// Right and bottom are exclusive, and an empty rectangle does nothing. The scissor confines the
// clear, which resets the depth to the far value 1 along with the colour.
void Gpu::ClearRect(int left, int top, int right, int bottom, uint32_t argb) {
  if (!ready_ || right <= left || bottom <= top) return;
  Use();
  ++frameVersion_[0];
  const Api& gl = gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[0]);
  gl.Enable(GL_SCISSOR_TEST);
  // GL counts the scissor's y from the bottom edge. In a frame 480 high, a rectangle whose bottom
  // is 100 starts at 380.
  gl.Scissor(left, GLint(height_) - bottom, right - left, bottom - top);
  // The colour as the frame stores it, given as exact steps.
  const uint16_t p = oddicommon::NearestRgb565(argb);
  // Each field is divided by its own maximum. For 0x8410 the fields are 16, 32 and 16, giving
  // 16/31, 32/63 and 16/31, which convert back to the same 565 value.
  gl.ClearColor(float(p >> 11) / 31.0f, float((p >> 5) & 63) / 63.0f, float(p & 31) / 31.0f, 1.0f);
  gl.ClearDepth(1.0);
  // glClear obeys the depth mask, and the last draw may have turned it off.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Samplers are made on first use and kept until Close. Codes past the end of the table use its
// last entry. A bound sampler overrides the texture's own filter and wrap settings, so one texture
// can be drawn in several ways without being changed.
unsigned Gpu::Sampler(uint32_t filter, uint32_t address) {
  unsigned& s = samplers_[std::min<uint32_t>(filter, 4)][std::min<uint32_t>(address, 2)];
  if (s) return s;
  gl_.GenSamplers(1, &s);
  static constexpr GLenum kMin[5] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                     GL_LINEAR_MIPMAP_LINEAR};
  // Magnification has no mipmap modes in GL, so the mipmapped filters keep only their nearest or
  // linear part here.
  static constexpr GLenum kMag[5] = {GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR, GL_LINEAR};
  static constexpr GLenum kWrap[3] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT};
  gl_.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(kMin[std::min<uint32_t>(filter, 4)]));
  gl_.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GLint(kMag[std::min<uint32_t>(filter, 4)]));
  gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(kWrap[std::min<uint32_t>(address, 2)]));
  gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(kWrap[std::min<uint32_t>(address, 2)]));
  return s;
}

// The cache is keyed by the texture's address and works in two steps: a new generation or level
// count remakes the storage, and a changed version uploads that level alone. The texture must not
// be null.
unsigned Gpu::BindTexture(const Texture* texture) {
  GpuTexture& t = textures_[texture];
  const auto& levels = texture->levels();
  if (!t.name) gl_.GenTextures(1, &t.name);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, t.name);
  if (t.generation != texture->generation() || t.versions.size() != levels.size()) {
    // A new level list: every level is made anew, and the chain ends at the last one.
    t.generation = texture->generation();
    // A level whose own version is 0 matches this start value, so it is not uploaded until it has
    // been written.
    t.versions.assign(levels.size(), 0);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // For 3 levels the last index is 2. Without this limit, a chain that stops before 1x1 would be
    // incomplete for the mipmapped filters.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
    for (size_t i = 0; i < levels.size(); ++i)
      gl_.TexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(levels[i].width), GLsizei(levels[i].height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
  }
  // Levels written since their last upload go up as the decoded ARGB the
  // software driver samples, so both drivers read the same texels.
  for (size_t i = 0; i < levels.size(); ++i) {
    if (t.versions[i] == levels[i].version) continue;
    t.versions[i] = levels[i].version;
    // On a little-endian machine a 32-bit ARGB word lies in memory as blue, green, red, alpha,
    // which is the order GL_BGRA names.
    gl_.TexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(levels[i].width), GLsizei(levels[i].height), GL_BGRA,
                      GL_UNSIGNED_BYTE, levels[i].argb.data());
  }
  return t.name;
}

// Has to be called before a texture's address can be reused. A new texture at the same address
// could otherwise match the old generation and versions and be drawn with the old texels.
void Gpu::Forget(const Texture* texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  if (ready_) {
    Use();
    gl_.DeleteTextures(1, &it->second.name);
  }
  textures_.erase(it);
}

// The whole store is replaced each time, which lets the GL driver hand out fresh memory instead of
// waiting for the previous draw to finish with the old one.
void Gpu::Upload(const std::vector<GpuVertex>& vertices) {
  gl_.BindVertexArray(vao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GpuVertex)), vertices.data(), GL_STREAM_DRAW);
}

// Clear, present and earlier draws leave their own GL state behind, so the state that varies is
// set again from the setup on each call. Triangles are drawn before points, under the same state.
// An empty clip rectangle draws nothing and leaves the frame's version alone.
void Gpu::Draw(const DrawSetup& s, const std::vector<GpuVertex>& triangles, const std::vector<GpuVertex>& points) {
  if (!ready_ || (triangles.empty() && points.empty())) return;
  if (s.clipRight <= s.clipLeft || s.clipBottom <= s.clipTop) return;
  Use();
  ++frameVersion_[0];
  const Api& gl = gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[0]);
  gl.Viewport(0, 0, GLsizei(width_), GLsizei(height_));
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(s.clipLeft, GLint(height_) - s.clipBottom, s.clipRight - s.clipLeft, s.clipBottom - s.clipTop);
  gl.UseProgram(program_);
  gl.Uniform2f(u_.screen, float(width_), float(height_));
  const bool textured = s.texture != nullptr;
  gl.Uniform1i(u_.hasTexture, textured ? 1 : 0);
  if (textured) {
    BindTexture(s.texture);
    // The sampler stays bound to unit 0 after a draw or a present, so each textured draw binds its
    // own.
    gl.BindSampler(0, Sampler(s.filter, s.address));
    gl.Uniform1i(u_.texture, 0);
  }
  gl.Uniform1i(u_.blend, GLint(s.texBlend));
  gl.Uniform1i(u_.alphaTest, s.alphaTest ? 1 : 0);
  gl.Uniform1f(u_.alphaRef, s.alphaRef);
  gl.Uniform1i(u_.fog, s.fog ? 1 : 0);
  gl.Uniform3f(u_.fogColour, s.fogColour[0], s.fogColour[1], s.fogColour[2]);
  gl.Uniform2f(u_.fogRange, s.fogStart, s.fogEnd);
  gl.Uniform1i(u_.dither, s.dither ? 1 : 0);
  // With factors one and zero the result is the source alone, so the shader can round it to the
  // frame's steps. Any other pair mixes in the frame's pixel, and rounding has to wait until after
  // the blend.
  const bool opaque = s.source == kOddiBlendOne && s.dest == kOddiBlendZero;
  gl.Uniform1i(u_.quantise, opaque ? 1 : 0);
  if (opaque) {
    gl.Disable(GL_BLEND);  // opaque never reads the frame
  } else {
    gl.Enable(GL_BLEND);
    // The index is held to 10, the last of the 11 factors, so an unknown code cannot read past the
    // table.
    gl.BlendFunc(kBlendFactors[std::min<uint32_t>(s.source, 10)], kBlendFactors[std::min<uint32_t>(s.dest, 10)]);
  }
  if (s.depthTest)
    gl.Enable(GL_DEPTH_TEST);
  else
    gl.Disable(GL_DEPTH_TEST);
  // GL writes depth only while the depth test is enabled, so this flag takes effect only together
  // with depthTest.
  gl.DepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  if (!triangles.empty()) {
    Upload(triangles);
    gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
  }
  if (!points.empty()) {
    Upload(points);
    gl.DrawArrays(GL_POINTS, 0, GLsizei(points.size()));
  }
}

// Uses the default setup with the clip's right and bottom moved to the frame's edges, then goes
// through Draw like any other points.
void Gpu::DrawPoints(const std::vector<GpuVertex>& points) {
  if (!ready_ || points.empty()) return;
  DrawSetup s;
  s.clipRight = int(width_);
  s.clipBottom = int(height_);
  Draw(s, {}, points);
}

// Copies the drawn frame to the front frame and leaves the drawn one intact. With a window it also
// shows the copy there. Without one, gamma is not read.
void Gpu::Present(const float* gamma) {
  if (!ready_) return;
  Use();
  ++frameVersion_[1];
  const Api& gl = gl_;
  // The scissor would cut both the copy and the clearing of the window to the last draw's clip
  // rectangle.
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_[0]);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo_[1]);
  gl.BlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, 0, GLint(width_), GLint(height_), GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  if (window_) {
    // The front frame onto the window, letterboxed, through the gamma pass.
    int w = 0, h = 0;
    // On high-density screens the drawable can have more pixels than the window's nominal size,
    // and the viewport needs real pixels.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Viewport(0, 0, w, h);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The smaller ratio fits the whole frame. A 640x480 frame in a 1920x1080 window gets min(3,
    // 2.25) = 2.25, so it becomes 1440x1080 with black bars 240 wide at each side.
    const double scale = std::min(double(w) / width_, double(h) / height_);
    const int vw = int(std::lround(width_ * scale)), vh = int(std::lround(height_ * scale));
    gl.Viewport((w - vw) / 2, (h - vh) / 2, vw, vh);
    gl.UseProgram(gammaProgram_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, frameTexture_[1]);
    // Replaces whatever sampler the last draw left on unit 0, which would otherwise decide how the
    // frame is read.
    gl.BindSampler(0, Sampler(kOddiFilterNone, kOddiAddressClamp));
    gl.Uniform1i(gammaTexture_, 0);
    gl.Uniform3f(gamma_, gamma[0], gamma[1], gamma[2]);
    gl.BindVertexArray(emptyVao_);  // the corners come from the vertex number
    // Vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), which as a strip make
    // two triangles covering the viewport.
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pixels are read before the swap, because the back buffer's content is undefined
    // afterwards.
    if (keepWindow_) KeepWindowPixels(w, h);
    SDL_GL_SwapWindow(window_);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_[0]);
}

// The first call switches the keeping on and returns false when no present has been kept yet, so a
// caller asks once, presents, and asks again. A null out only switches it on. With an out, width
// and height must be given too.
bool Gpu::ReadWindow(std::vector<uint32_t>* out, int* width, int* height) {
  keepWindow_ = true;  // from now on each present keeps what it shows
  if (windowPixels_.empty() || !out) return false;
  *out = windowPixels_;
  *width = windowWidth_;
  *height = windowHeight_;
  return true;
}

// Reads the window's back buffer at its drawable size and stores it top row first. It costs a full
// read back on each present, so it runs only after ReadWindow has asked for it.
void Gpu::KeepWindowPixels(int w, int h) {
  std::vector<uint32_t> rows(size_t(w) * h);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl_.ReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  windowPixels_.resize(rows.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(windowPixels_.data() + size_t(y) * w, rows.data() + size_t(h - 1 - y) * w, size_t(w) * 4);
  windowWidth_ = w;
  windowHeight_ = h;
}

}  // namespace oddigl
