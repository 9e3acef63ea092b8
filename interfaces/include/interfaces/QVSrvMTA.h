#pragma once
// The MTA service QVSrv_MTA: a second server of the maker's components,
// installed as an automatically started service by the repair program,
// which only checks that its class can be created. Its class id is a
// setting of the installation.

#include "base/windef.h"
#include "com/objbase.h"

// {6B0F3A52-9E47-4C1D-8A25-3F71D0C4B98E}
QV_DEFINE_GUID(CLSID_QVSrv_MTA, 0x6B0F3A52, 0x9E47, 0x4C1D, 0x8A, 0x25, 0x3F, 0x71, 0xD0, 0xC4, 0xB9, 0x8E);

// The service's key name under SYSTEM\CurrentControlSet\Services.
inline constexpr char kQVSrvMTAService[] = "QVSrv_MTA";
