#pragma once
// The renderer classes the viewer creates by role and the two lists of
// classes with a part of their own (settings under the product key's
// "Renderers" sub-key, docs/settings.md). Read from the registry each time
// they are needed.

#include "base/windef.h"
#include "com/unknwn.h"

// The class id of a role value (QV_VAL_CLSID_HAB...); FALSE with a zero id
// when the value is missing or is no class id.
BOOL GetRendererRole(LPCSTR role, CLSID* clsid);
// TRUE when the class is one of the list value (QV_VAL_SOUND_RENDERER_CLASSES,
// QV_VAL_REFIT_RENDERER_CLASSES). A zero class id is never in a list.
BOOL IsRendererOfList(LPCSTR list, REFCLSID clsid);
// TRUE when the class is the one of the role (a missing role matches nothing).
BOOL IsRendererOfRole(LPCSTR role, REFCLSID clsid);
