// The library QVHabOutils.dll: the tool renderers (the unit converter and
// the conjugation table), their class objects and the four exports.

#include "CQVHabConjugaison.h"
#include "CQVHabConvertisseur.h"
#include "renderers/QVToolRendererClasses.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVHabConvertisseur>(CLSID_QVHabConvertisseur,
                                                              "QVHabOutils.QVHabConvertisseur.1",
                                                              "QVHabConvertisseur Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabConjugaison>(CLSID_QVHabConjugaison, "QVHabOutils.QVHabConjugaison.1",
                                                            "QVHabConjugaison Class", "Apartment"))
