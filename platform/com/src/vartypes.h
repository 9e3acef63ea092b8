#pragma once
// Which VARTYPEs a VARIANT or a safe array may hold here.

#include "com/oaidl.h"

namespace qv::com::detail {

// A base type (no VT_BYREF/VT_ARRAY bits) a VARIANT can hold by value.
bool IsScalarType(VARTYPE base);
// A base type safe arrays can hold; 0 for others.
ULONG ElementSize(VARTYPE base);
// The whole vt of a VARIANT: scalar, VT_ARRAY|element, VT_BYREF|scalar,
// VT_BYREF|VT_VARIANT or VT_BYREF|VT_ARRAY|element.
bool IsValidVariantType(VARTYPE vt);

}  // namespace qv::com::detail
