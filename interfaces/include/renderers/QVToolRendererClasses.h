#pragma once
// The tool renderers of QVHabOutils.dll, which the viewer creates by role
// in its light viewer (the product key's "Renderers" values
// CLSID_HabConvertisseur and CLSID_HabConjugaison, docs/settings.md):
//   QVHabConvertisseur  a unit converter (mass, length, volume, temperature,
//                       pressure, energy); LoadDocument may preset it with a
//                       quantity ("37,5 °C") or a unit
//   QVHabConjugaison    a conjugation table of French verbs; LoadDocument
//                       may name the verb
// They share the renderers' common behaviour (QVRendererClasses.h).

#include "renderers/QVRendererClasses.h"

// {D18522A2-3B3A-41CA-A0A7-E0FE40A3F7DB}
QV_DEFINE_GUID(CLSID_QVHabConvertisseur, 0xD18522A2, 0x3B3A, 0x41CA, 0xA0, 0xA7, 0xE0, 0xFE, 0x40, 0xA3, 0xF7, 0xDB);
// {6D37F20B-D1A7-4024-BA6A-115D7DA53341}
QV_DEFINE_GUID(CLSID_QVHabConjugaison, 0x6D37F20B, 0xD1A7, 0x4024, 0xBA, 0x6A, 0x11, 0x5D, 0x7D, 0xA5, 0x33, 0x41);
