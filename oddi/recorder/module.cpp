// The exports of oddi/oddirec.so.
#include "recorder.h"

extern "C" {

ODDI_EXPORT int oddiCreate(int version, int sub, OddiDevice** out) {
  return oddirec::Create(version, sub, out);
}

// The script and log of this module's recorder.
ODDI_EXPORT oddirec::Recorder* oddirecControl() { return &oddirec::Instance(); }

}
