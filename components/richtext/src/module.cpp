// The library QVRichText.dll: the rich-text control's class object and its
// four exports.

#include "CQVRichTextCtrl.h"
#include "richtext/QVRichTextIds.h"

QV_COMPONENT(qv::com::ComponentClass::Of<qv::richtext::CQVRichTextCtrl>(CLSID_QVRichTextControl, "QVRichText.Control.1",
                                                                        "Rich-text control", "Apartment"))
