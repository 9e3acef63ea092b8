// The library QVHabText.dll: the renderers on the article text view, their
// class objects and the four exports.

#include "CQVHabMarkup.h"
#include "CQVHabMot.h"
#include "CQVHabTableau.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVHabMot>(CLSID_QVHabMot, "QVHabText.QVHabMot.1", "QVHabMot Class",
                                                    "Apartment"),
             qv::com::ComponentClass::Of<CQVHabMarkup>(CLSID_QVHabMarkup, "QVHabText.QVHabMarkup.1",
                                                       "QVHabMarkup Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabTableau>(CLSID_QVHabTableau, "QVHabText.QVHabTableau.1",
                                                        "QVHabTableau Class", "Apartment"))
