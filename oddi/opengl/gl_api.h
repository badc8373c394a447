/*
 * Declares a table of OpenGL function pointers from a single list of type and name pairs. The list
 * is a macro that takes another macro as its argument, and the Api struct expands it to get one
 * null pointer member per row. Load then has to succeed, with a loader belonging to a created
 * context, before the driver calls through any member. The two debug entry points are declared by
 * hand beside the list because a context may do without them.
 */
#pragma once
// The OpenGL entry points the driver calls, in one table filled from the
// context's own loader (EGL's or SDL's), so the module never links libGL.
#include <GL/glcorearb.h>

namespace oddigl {

// Each row names a pointer type from glcorearb.h and the member it becomes, without the gl prefix.
// The type must belong to that very function, since calls through the member take their
// parameters, return type and calling convention from it. A new entry point needs one more row
// here and no separate declaration in Api. Every row but the last ends in a backslash; a row added
// after Finish needs one put on the Finish line, or the macro stops short. The macro stays defined
// after this header, so code that includes it can expand the same rows with an X of its own.
#define ODDIGL_FUNCTIONS(X)                                    \
  X(PFNGLGETERRORPROC, GetError)                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
  X(PFNGLENABLEPROC, Enable)                                   \
  X(PFNGLDISABLEPROC, Disable)                                 \
  X(PFNGLVIEWPORTPROC, Viewport)                               \
  X(PFNGLSCISSORPROC, Scissor)                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor)                           \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                           \
  X(PFNGLCLEARPROC, Clear)                                     \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                             \
  X(PFNGLDEPTHMASKPROC, DepthMask)                             \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                             \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
  X(PFNGLREADPIXELSPROC, ReadPixels)                           \
  X(PFNGLGENTEXTURESPROC, GenTextures)                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)       \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)               \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)         \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)               \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)         \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
  X(PFNGLBUFFERDATAPROC, BufferData)                           \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
  X(PFNGLCREATESHADERPROC, CreateShader)                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
  X(PFNGLDELETESHADERPROC, DeleteShader)                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                       \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)           \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                             \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                         \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                   \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                         \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)             \
  X(PFNGLFINISHPROC, Finish)

// A fresh table holds only nulls, and calling through a null member is undefined, so nothing may
// be called before Load has returned true. Each Gpu keeps its own table by value, next to the
// context it goes with, and lends it out read-only through gl().
struct Api {
// Turns a row into a member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear = nullptr; and
// is called as gl.Clear(mask). The semicolon is part of this macro, which is why the rows and the
// expansion below have none.
#define ODDIGL_DECLARE(type, name) type name = nullptr;
  // Members appear in the order of the rows. The helper macro is dropped straight afterwards, so
  // its name does not leak into files that include this header.
  ODDIGL_FUNCTIONS(ODDIGL_DECLARE)
#undef ODDIGL_DECLARE
  // KHR_debug, which a 3.3 context need not have: null when missing, and only debug
  // builds ask for them.
  PFNGLDEBUGMESSAGECALLBACKPROC DebugMessageCallback = nullptr;
  // Like the callback above, this stands outside ODDIGL_FUNCTIONS, so test it for null before each
  // use even after a successful Load.
  PFNGLDEBUGMESSAGEINSERTPROC DebugMessageInsert = nullptr;

  // Fills the table through the loader; false when an entry point is missing.
  bool Load(void* (*loader)(const char* name));
};

}  // namespace oddigl
