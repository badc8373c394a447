// The one export of oddi/oddisftr.so.
#include "software/driver.h"

extern "C" {

ODDI_EXPORT int oddiCreate(int version, int sub, OddiDevice** out) { return oddisw::Create(version, sub, out); }

}
