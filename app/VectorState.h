#pragma once

// Painting through Qt (its fills of 32-bit pixels, as in every repaint of
// the window) can leave the upper halves of the CPU's AVX registers in use.
// Until they are cleared, SSE code that calls the VEX-encoded maths library
// pays a state transition at every call: the simulation chain then runs up
// to three times slower. Call this between painting and a long computation.
// Does nothing on a CPU without AVX or outside x86-64.

namespace sorrelby {

void clearUpperVectorState();

} // namespace sorrelby
