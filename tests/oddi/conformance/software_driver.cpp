// The software driver at both kinds it reports: kind 1 takes the software
// paths of the renderer, kind 4 the hardware ones. The pictures are the same
// except where the quad-colour escape applies. The references are its own
// frames, so it matches them within rounding and with no edge allowance.
#include "conformance/conformance.h"

namespace oddi_test {

INSTANTIATE_TEST_SUITE_P(Software, Conformance,
                         ::testing::Values(DriverCase{"oddisftr", kOddiKindSoftware, 2, 0},
                                           DriverCase{"oddisftr", kOddiKindOther, 2, 0}),
                         DriverCaseName);

}  // namespace oddi_test
