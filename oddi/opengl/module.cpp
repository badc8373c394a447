// The one export of oddi/oddiglr.so.
#include "opengl/driver.h"

extern "C" {

ODDI_EXPORT int oddiCreate(int version, int sub, OddiDevice** out) { return oddigl::Create(version, sub, out); }
}
