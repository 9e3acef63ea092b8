// med: the three-byte record the viewer exports.
#include "panes/QVMed.h"

med::med(unsigned char first, unsigned char second, unsigned char third)
    : m_nFirst(first), m_nSecond(second), m_nThird(third) {}
