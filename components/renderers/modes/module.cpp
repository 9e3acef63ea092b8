// The library QVHabModes.dll: the renderers of the central view's fixed
// displays (the atlas mode, the quiz, and the whole chronology, quotations
// and web links), their class objects and the four exports.

#include "CQVHabAtlas.h"
#include "CQVHabChronologie.h"
#include "CQVHabCitations.h"
#include "CQVHabLiens.h"
#include "CQVHabQuiz.h"
#include "renderers/QVModeRendererClasses.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVHabAtlas>(CLSID_QVHabAtlas, "QVHabModes.QVHabAtlas.1", "QVHabAtlas Class",
                                                      "Apartment"),
             qv::com::ComponentClass::Of<CQVHabQuiz>(CLSID_QVHabQuiz, "QVHabModes.QVHabQuiz.1", "QVHabQuiz Class",
                                                     "Apartment"),
             qv::com::ComponentClass::Of<CQVHabChronologie>(CLSID_QVHabChronologie, "QVHabModes.QVHabChronologie.1",
                                                            "QVHabChronologie Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabCitations>(CLSID_QVHabCitations, "QVHabModes.QVHabCitations.1",
                                                          "QVHabCitations Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabLiens>(CLSID_QVHabLiens, "QVHabModes.QVHabLiens.1",
                                                      "QVHabLiens Class", "Apartment"))
