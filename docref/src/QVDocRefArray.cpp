#include "docref/QVDocRefArray.h"

IMPLEMENT_DYNAMIC(CQVDocRefArray, CPtrArray)

CQVDocRefArray::CQVDocRefArray() = default;

CQVDocRefArray::~CQVDocRefArray() = default;
