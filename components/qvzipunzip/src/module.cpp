// The library QVZipUnzip.dll: its class object and its four exports.

#include "CQVZipUnzip.h"

QV_COMPONENT(qv::com::ComponentClass::Of<CQVZipUnzip>(CLSID_QVZipUnzip_Sample, "QVZipUnzip.QVZipUnzip.1",
                                                      "QVZipUnzip Class", "Apartment"))
