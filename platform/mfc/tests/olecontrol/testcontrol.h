#pragma once
// The control the container tests host: a window that fills itself with its
// colour, a few dispatch members, and FSCommand (event 150) on a click.

#include "com/olecontrol.h"

QV_DEFINE_GUID(CLSID_QVTestControl, 0x6A3C1E20, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xB0, 0x01);
// A class of the same library that is no control (it makes no window).
QV_DEFINE_GUID(CLSID_QVTestNotAControl, 0x6A3C1E21, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xB0, 0x02);
QV_DEFINE_GUID(DIID_QVTestControlEvents, 0x6A3C1E22, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xB0,
               0x03);

#define TEST_CONTROL_CLASS "QVTestControl"

// Dispatch ids.
enum : DISPID {
  kDispMovie = 102,      // string property
  kDispPlay = 112,       // method: counts the plays, returns the count (LONG)
  kDispScaleMode = 120,  // LONG property
  kDispFind = 130,       // method (BSTR text, VARIANT* start [in, out], LONG* position [retval])
  kDispMenu = 135,       // Boolean property
  kDispCommand = 140,    // string property: the command a click sends
  kDispColor = 160,      // LONG property: the fill colour (COLORREF)
  kDispWitness = 200,    // IUnknown property (put only): held until the control goes
  kDispFSCommand = 150,  // event (BSTR command, BSTR args): args are "x,y" of the click
};
