// The library QVSoundManager.dll: its class object and its four exports.

#include "CQVSoundManager.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVSoundManager>(CLSID_QVSoundManager, "QVSoundManager.QVSoundManager.1",
                                                          "QVSoundManager Class", "Apartment"))
