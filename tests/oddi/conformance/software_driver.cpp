// The software driver at both kinds it reports: kind 1 takes the software
// paths of the renderer, kind 4 the hardware ones. The pictures are the same
// except where the quad-colour escape applies.
#include "conformance/conformance.h"

namespace oddi_test {

INSTANTIATE_TEST_SUITE_P(Software, Conformance,
                         ::testing::Values(DriverCase{"oddisftr", kOddiKindSoftware, 2},
                                           DriverCase{"oddisftr", kOddiKindOther, 2}),
                         DriverCaseName);

}  // namespace oddi_test
