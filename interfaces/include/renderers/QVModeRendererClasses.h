#pragma once
// The renderers of the central view's fixed displays, in QVHabModes.dll,
// which the viewer creates by role (the product key's "Renderers" values,
// docs/settings.md):
//   QVHabAtlas        CLSID_HabMode2: the atlas mode, the whole health atlas
//                     (the document 68569 and its country pages)
//   QVHabQuiz         CLSID_HabQuiz: a quiz made of the base's chronology
//                     (the year of an event) and quotations (their author)
//   QVHabChronologie  CLSID_HabWorld4: the whole chronology (3382), in date
//                     order
//   QVHabCitations    CLSID_HabWorld5: every quotation (3475) with its author
//   QVHabLiens        CLSID_HabWorld7: every web link (2982)
// A world's whole document lists its entries as associated documents; the
// entries come from the content server. Links open an entry's document in
// a popup (PopupWithIdl). They share the renderers' common behaviour
// (QVRendererClasses.h).

#include "renderers/QVRendererClasses.h"

// {6CA0DD42-1669-4BCA-BA10-5C9DCB182A64}
QV_DEFINE_GUID(CLSID_QVHabAtlas, 0x6CA0DD42, 0x1669, 0x4BCA, 0xBA, 0x10, 0x5C, 0x9D, 0xCB, 0x18, 0x2A, 0x64);
// {E26B0383-F2AC-448A-A099-E00CC0CA8C27}
QV_DEFINE_GUID(CLSID_QVHabQuiz, 0xE26B0383, 0xF2AC, 0x448A, 0xA0, 0x99, 0xE0, 0x0C, 0xC0, 0xCA, 0x8C, 0x27);
// {1FF94F33-2A31-4C5D-B9E5-2AE06A6D149E}
QV_DEFINE_GUID(CLSID_QVHabChronologie, 0x1FF94F33, 0x2A31, 0x4C5D, 0xB9, 0xE5, 0x2A, 0xE0, 0x6A, 0x6D, 0x14, 0x9E);
// {33C3CE29-8F39-4FD0-9130-A16F5D7D5128}
QV_DEFINE_GUID(CLSID_QVHabCitations, 0x33C3CE29, 0x8F39, 0x4FD0, 0x91, 0x30, 0xA1, 0x6F, 0x5D, 0x7D, 0x51, 0x28);
// {7EA14991-CBCF-417C-AC32-B2DA76157F20}
QV_DEFINE_GUID(CLSID_QVHabLiens, 0x7EA14991, 0xCBCF, 0x417C, 0xAC, 0x32, 0xB2, 0xDA, 0x76, 0x15, 0x7F, 0x20);
