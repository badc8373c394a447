#include <X11/Xlib.h>
#include <wayland-client.h>
