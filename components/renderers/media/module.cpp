// The library QVHabMedia.dll: the media renderers, their class objects and
// the four exports.

#include "CQVHabAffiche.h"
#include "CQVHabImage.h"
#include "CQVHabListe.h"
#include "CQVHabPanorama.h"
#include "CQVHabSon.h"
#include "CQVHabVideo.h"

// Lists the six renderer classes this library offers to COM, each entry tying a C++ class to its
// CLSID, a versioned ProgID, a readable class name and a threading model. The model is "Apartment"
// in all six, so COM keeps the calls to an object on the single-threaded apartment that made it,
// as objects that own windows need. A further renderer needs its own entry here, with a CLSID and
// ProgID no other entry uses.
QV_COMPONENT(qv::com::ComponentClass::Of<CQVHabImage>(CLSID_QVHabImage, "QVHabMedia.QVHabImage.1",
                                                      "QVHabImage Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabSon>(CLSID_QVHabSon, "QVHabMedia.QVHabSon.1", "QVHabSon Class",
                                                    "Apartment"),
             qv::com::ComponentClass::Of<CQVHabVideo>(CLSID_QVHabVideo, "QVHabMedia.QVHabVideo.1",
                                                      "QVHabVideo Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabPanorama>(CLSID_QVHabPanorama, "QVHabMedia.QVHabPanorama.1",
                                                         "QVHabPanorama Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabAffiche>(CLSID_QVHabAffiche, "QVHabMedia.QVHabAffiche.1",
                                                        "QVHabAffiche Class", "Apartment"),
             qv::com::ComponentClass::Of<CQVHabListe>(CLSID_QVHabListe, "QVHabMedia.QVHabListe.1",
                                                      "QVHabListe Class", "Apartment"))
