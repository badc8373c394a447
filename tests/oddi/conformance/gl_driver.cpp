// The OpenGL driver against the software driver's references (kind 4 pictures:
// it takes the same renderer paths). GL rasterises with its own edge rule and
// picks mip levels from derivatives, so pixels at primitive edges may differ
// beyond the tolerance, up to 2 % of the frame.
#include "conformance/conformance.h"

namespace oddi_test {

INSTANTIATE_TEST_SUITE_P(OpenGL, Conformance, ::testing::Values(DriverCase{"oddiglr", kOddiKindOpenGL, 8, 61}),
                         DriverCaseName);

}  // namespace oddi_test
