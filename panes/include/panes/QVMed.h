#pragma once
// med: three unsigned 8-bit values in order, a record the viewer exports
// for other programs (nothing in the viewer makes one).

struct med {
  med(unsigned char first, unsigned char second, unsigned char third);

  unsigned char m_nFirst;
  unsigned char m_nSecond;
  unsigned char m_nThird;
};
static_assert(sizeof(med) == 3, "three bytes in order");
