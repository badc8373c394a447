// A file above the platform layer that reaches for SDL and POSIX directly; the layering
// check must refuse it.
#include <SDL.h>
#include <unistd.h>
