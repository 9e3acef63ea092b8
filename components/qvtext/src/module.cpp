// The library QVText.dll: its class object and its four exports.

#include "CQVText.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVText>(CLSID_QVText, "QVText.QVtexte.1", "QVText Class", "Apartment"))
