#pragma once
// The renderer stand-ins and their class ids. The content server names a
// renderer per document type (the installation's setting, key
// "SOFTWARE\Brevanix\Shared\QVContentServer\Renderers"); the viewer also
// creates some by role (key "SOFTWARE\Brevanix\Vorna_medical\Renderers",
// docs/settings.md). Each answers IQVHabilleur and IQVHabilleur2
// (interfaces/IQVHabilleur.h).
//
// QVHabText.dll, renderers on the article text view:
//   QVHabMot      articles: the markup with the query words highlighted,
//                 links, word look-ups, the outline and associated documents
//   QVHabMarkup   the documents shown as markup: atlas pages, figures,
//                 chronology, quotations, web links, maps (with legends)
//   QVHabTableau  table pages: an HTML subset turned into markup
// QVHabMedia.dll:
//   QVHabImage    pictures, fitted to the window, with their legend
//   QVHabSon      sounds, played through the sound manager
//   QVHabVideo    videos: the frames of an uncompressed AVI
//   QVHabPanorama panoramas: a wide picture panned in the window
//   QVHabAffiche  animations and 3D scenes: their poster (the thumbnail)
//   QVHabListe    a list of media documents as thumbnails
//
// Common behaviour:
// - Sizes travel as 16-bit values; a renderer's preferred size is at most
//   32767 in each direction.
// - DrawPage numbers pages from 1. GetPageCount with a page smaller than
//   kQVMinPageSide in either direction answers S_OK and 0 pages without
//   laying anything out: the hosts ask with 10 x 10 to learn whether a
//   renderer paginates at all.
// - GetCopyText answers S_OK with a text (markup, or "Csv|" and a table),
//   S_FALSE with nothing, or 2 (QV_COPY_PICTURE) with the document's plain
//   legend: the host copies the picture DrawPage (page 1) draws.
// - GetState and SetState round-trip: what GetState gives, SetState takes
//   back. SetState("DEFINITION") asks a text renderer for the short reading
//   (title and definition), as the popups show it.
// - GetResourceNeeds answers kind 0 and 0 %.
// - Releasing the last reference destroys the renderer's window.

#include "base/windef.h"
#include "com/unknwn.h"

// {42DD814E-4639-4447-A116-050CE7A8688B}
QV_DEFINE_GUID(CLSID_QVHabMot, 0x42DD814E, 0x4639, 0x4447, 0xA1, 0x16, 0x05, 0x0C, 0xE7, 0xA8, 0x68, 0x8B);
// {B3C627DE-2630-4164-8813-3FD3F4BEF428}
QV_DEFINE_GUID(CLSID_QVHabMarkup, 0xB3C627DE, 0x2630, 0x4164, 0x88, 0x13, 0x3F, 0xD3, 0xF4, 0xBE, 0xF4, 0x28);
// {B3AE7655-7990-4E58-AF4E-BE5AE4F3A96D}
QV_DEFINE_GUID(CLSID_QVHabTableau, 0xB3AE7655, 0x7990, 0x4E58, 0xAF, 0x4E, 0xBE, 0x5A, 0xE4, 0xF3, 0xA9, 0x6D);
// {71DADFDD-9047-4C17-8D87-BE6D2E9A5622}
QV_DEFINE_GUID(CLSID_QVHabImage, 0x71DADFDD, 0x9047, 0x4C17, 0x8D, 0x87, 0xBE, 0x6D, 0x2E, 0x9A, 0x56, 0x22);
// {53B7962B-ACBE-4F27-BD94-97626D45F5BC}
QV_DEFINE_GUID(CLSID_QVHabSon, 0x53B7962B, 0xACBE, 0x4F27, 0xBD, 0x94, 0x97, 0x62, 0x6D, 0x45, 0xF5, 0xBC);
// {EED67CFB-99D9-4C17-988C-0D922C4EC2F1}
QV_DEFINE_GUID(CLSID_QVHabVideo, 0xEED67CFB, 0x99D9, 0x4C17, 0x98, 0x8C, 0x0D, 0x92, 0x2C, 0x4E, 0xC2, 0xF1);
// {C317E3E8-087F-4FB0-A836-B1252FDCC213}
QV_DEFINE_GUID(CLSID_QVHabPanorama, 0xC317E3E8, 0x087F, 0x4FB0, 0xA8, 0x36, 0xB1, 0x25, 0x2F, 0xDC, 0xC2, 0x13);
// {2F5B9995-DD25-41F7-9275-072A4E325C75}
QV_DEFINE_GUID(CLSID_QVHabAffiche, 0x2F5B9995, 0xDD25, 0x41F7, 0x92, 0x75, 0x07, 0x2A, 0x4E, 0x32, 0x5C, 0x75);
// {7AC0F6EF-3B23-47ED-AACC-B4D8F173B851}
QV_DEFINE_GUID(CLSID_QVHabListe, 0x7AC0F6EF, 0x3B23, 0x47ED, 0xAA, 0xCC, 0xB4, 0xD8, 0xF1, 0x73, 0xB8, 0x51);

// Setting (qv::settings) that makes the creation of every renderer fail.
#define QVRENDERERS_FAIL_SETTING "FailQVRenderers"

// GetCopyText's answer for "copy the picture".
#define QV_COPY_PICTURE ((HRESULT)2)
// Pages smaller than this in either direction are not laid out.
#define kQVMinPageSide 40
