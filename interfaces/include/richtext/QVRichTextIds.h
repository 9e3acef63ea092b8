#pragma once
// The rich-text control stand-in: its class id, the dispatch ids the viewer
// calls, the data formats of loading and saving, and the export of its JPEG
// import filter module.

#include "com/oaidl.h"

// {3D6D5D2F-B9F2-101C-AED5-00608CF525A5}
QV_DEFINE_GUID(CLSID_QVRichTextControl, 0x3D6D5D2F, 0xB9F2, 0x101C, 0xAE, 0xD5, 0x00, 0x60, 0x8C, 0xF5, 0x25, 0xA5);

namespace qv::richtext {

// Dispatch ids.
enum : long {
  kDispEnabled = 2,          // bool: the window takes input
  kDispViewMode = 9,         // short 0..2: normal, page, print preview look
  kDispPageWidth = 12,       // long: twips, written as \paperw
  kDispPageHeight = 13,      // long: twips, written as \paperh
  kDispScrollBars = 16,      // short 0..3: none, horizontal, vertical, both
  kDispSelStart = 30,        // long
  kDispSelLength = 31,       // long
  kDispSelText = 32,         // string: the selected text; putting replaces the selection
  kDispZoomFactor = 77,      // short 10..400 (percent)
  kDispPageMargin = 78,      // short: millimetres on every side, written as \margl... in twips
  kDispInsertPicture = 97,   // method
  kDispAutoExpand = 115,     // bool: the window grows with its text
  kDispLoad = 127,           // method (data, format, flags) -> bool
  kDispSave = 128,           // method (format, flags) -> byte array
  kDispFind = 130,           // method (text, start, options) -> position or -1
};

// Formats of kDispLoad and kDispSave.
enum : long { kFormatText = 1, kFormatHtml = 4, kFormatRtf = 5 };

// kDispFind options: match case (otherwise letters compare without case).
enum : long { kFindMatchCase = 4 };

}  // namespace qv::richtext

// The JPEG import filter module ("Tx_jpg32.flt" in the shared components'
// folder). The control reads JPEG pictures only while it is loaded.
#define QV_RICHTEXT_JPEG_FILTER "Tx_jpg32.flt"
// int TxReadJpegHeader(const unsigned char* data, size_t size, int* width, int* height):
// 1 when data is a JPEG picture it can decode, with its size in pixels.
#define QV_RICHTEXT_JPEG_EXPORT "TxReadJpegHeader"
typedef int (*QVRichTextJpegReader)(const unsigned char* data, unsigned long size, int* width, int* height);
