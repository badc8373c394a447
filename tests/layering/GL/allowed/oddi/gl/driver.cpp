#include <GL/gl.h>
#include <GLES3/gl3.h>
#include <EGL/egl.h>
