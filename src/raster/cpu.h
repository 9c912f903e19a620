// The processor test and the engine-wide switch that selects the vector
// ("MMX") forms of the pixel routines. The vector forms are our own SSE2
// routines, with AVX2 used inside them where the processor has it (chosen
// once, at the first call). Every routine that has a vector form tests
// MmxAvailable on each call and hands the whole call over when it is set.
#pragma once

namespace zuk {

// True when the processor has the vector instructions the fast forms need.
bool HasMmx();

// The switch itself: false until start-up sets it from HasMmx. Setting it
// on a processor without the instructions is ignored.
bool MmxAvailable();
void SetMmxAvailable(bool available);

}  // namespace zuk
