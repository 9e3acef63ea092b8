#pragma once
// The collections: the template classes and MFC's fixed-type ones.
#include "mfc/CArray.h"
#include "mfc/CList.h"
#include "mfc/CMap.h"
#include "mfc/CollectionArrays.h"
#include "mfc/CollectionLists.h"
#include "mfc/CollectionMaps.h"
