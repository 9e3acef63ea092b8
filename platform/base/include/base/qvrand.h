#pragma once
// The Windows run-time's pseudo-random generator under names of its own, so
// that the C library's rand stays as it is: QVRand answers 0..QV_RAND_MAX
// (15 bits) from the linear congruential generator
//   state = state * 214013 + 2531011;  result = (state >> 16) & 0x7FFF
// kept per thread, seeded with 1 until QVSrand sets it. Callers that scale
// its result with "n * QVRand() / QV_RAND_MAX" rely on that range.
// Implemented with the run-time helpers (crt.cpp).

#define QV_RAND_MAX 0x7FFF
void QVSrand(unsigned int seed);
int QVRand();
