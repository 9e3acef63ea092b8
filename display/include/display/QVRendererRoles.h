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

struct IQVHabilleur;
struct IQVSoundManager;

// The sound rule of the central view and the light viewer, applied to a
// renderer of class clsid about to show a document of sound kind `kind`
// (0 none, 1 needs sound): rule 1 gives the sound manager freely, 0 shares
// it (a class that wants it alone does without), -1 means another holder
// has it alone (an exclusive class is refused). Sets `given` and
// `exclusive`, hands the renderer `manager` or none, and shows the messages
// through `showString`. FALSE when the renderer must not be shown.
BOOL QVApplySoundRule(IQVHabilleur* renderer, IQVSoundManager* manager, int rule, REFCLSID clsid, LONG kind,
                      BOOL& given, BOOL& exclusive, void (*showString)(void* owner, UINT id), void* owner);
