/*
 * Declares the C-style drawing interface: plain structures that describe data, macros that hold
 * codes and flag bits, and functions that act on opaque handles. A caller obtains a DC, creates
 * objects, puts them into the DC with SelectObject, draws with calls that take the DC first, and
 * then releases what it created. Pixels enter and leave through the blits and the DIB calls, which
 * read their format from a BITMAPINFO. Because structures are laid over file bytes and caller
 * buffers, their sizes and field order matter as much as the names, and the static_asserts guard
 * them. Printing wraps the same drawing calls in StartDoc, StartPage, EndPage and EndDoc, in that
 * order.
 */
#pragma once
// The GDI: device contexts, drawing objects, drawing, blits, bitmaps and
// DIBs, palettes, regions and printing, with the Windows names, values and
// structure layouts. Fonts and text are declared in "gdi/font.h" (included
// here). The windowing layer's drawing calls (FillRect, DrawEdge, LoadImage,
// system colours, window DCs) are in "user/usergdi.h".
//
// Only MM_TEXT is supported: logical units are device pixels, moved by the
// window and viewport origins.

#include "base/windef.h"
#include "gdi/font.h"

// ---------------------------------------------------------------------------
// Structures (the pointer-free ones have their Windows sizes; see the asserts)

typedef struct tagPOINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL, *LPPOINTL;

// Blue comes first in memory, while a COLORREF keeps red in its low byte, so a cast between them
// swaps red and blue. The bytes 00 80 FF 00 are red FF, green 80 here, but the same bytes read as
// a little-endian COLORREF give blue FF, green 80.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

// All members are bytes, so an array has no padding: a 256-entry table takes 768 bytes, not 1024.
typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

// The trailing pointer makes the size depend on the platform: 24 bytes with 32-bit pointers, 32
// with 64-bit ones (20 bytes of fields, 4 of padding, 8 of pointer). That is why no assert fixes
// it.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

// The oldest DIB header. Its first DWORD tells a reader which header follows: 12 for this one, 40,
// 108 or 124 for the later ones. Width and height are unsigned WORDs here, so a negative, top-down
// height can't be expressed.
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive means the bottom row is stored first, negative the top
  // row, as dib_info_32bpp asks for. Take the absolute value before using it as a row count.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, so the size then has to be computed. Rows are padded to 4 bytes: ((width
  // * bits + 31) / 32) * 4. Three pixels of 24 bits are 72 bits, which makes 12 bytes a row and
  // not 9.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // With 8 bits per pixel or fewer, 0 means a full table of 2^biBitCount entries, so 0 must not be
  // read as "no colour table".
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Windows stores these as 2.30 fixed point, so 0x40000000 stands for 1.0.
typedef struct tagCIEXYZ {
  LONG ciexyzX;
  LONG ciexyzY;
  LONG ciexyzZ;
} CIEXYZ;
typedef struct tagCIEXYZTRIPLE {
  CIEXYZ ciexyzRed;
  CIEXYZ ciexyzGreen;
  CIEXYZ ciexyzBlue;
} CIEXYZTRIPLE;

// The first 40 bytes match BITMAPINFOHEADER field for field, so code may read either one through
// the shorter type. The rest adds 16 bytes of masks, 4 of colour space type, 36 of endpoints and
// 12 of gamma, which makes 108.
typedef struct {
  DWORD bV4Size;
  LONG bV4Width;
  LONG bV4Height;
  WORD bV4Planes;
  WORD bV4BitCount;
  DWORD bV4V4Compression;
  DWORD bV4SizeImage;
  LONG bV4XPelsPerMeter;
  LONG bV4YPelsPerMeter;
  DWORD bV4ClrUsed;
  DWORD bV4ClrImportant;
  // At offset 40, exactly where the BI_BITFIELDS masks lie when they follow a 40-byte header, so
  // the red, green and blue masks are found at the same place in both layouts.
  DWORD bV4RedMask;
  DWORD bV4GreenMask;
  DWORD bV4BlueMask;
  DWORD bV4AlphaMask;
  DWORD bV4CSType;
  CIEXYZTRIPLE bV4Endpoints;
  DWORD bV4GammaRed;
  DWORD bV4GammaGreen;
  DWORD bV4GammaBlue;
} BITMAPV4HEADER, *LPBITMAPV4HEADER;

// The V4 layout with four more DWORDs at the end: 108 + 16 = 124. Fields may not be inserted
// before bV5Intent without breaking that shared prefix.
typedef struct {
  DWORD bV5Size;
  LONG bV5Width;
  LONG bV5Height;
  WORD bV5Planes;
  WORD bV5BitCount;
  DWORD bV5Compression;
  DWORD bV5SizeImage;
  LONG bV5XPelsPerMeter;
  LONG bV5YPelsPerMeter;
  DWORD bV5ClrUsed;
  DWORD bV5ClrImportant;
  DWORD bV5RedMask;
  DWORD bV5GreenMask;
  DWORD bV5BlueMask;
  DWORD bV5AlphaMask;
  DWORD bV5CSType;
  CIEXYZTRIPLE bV5Endpoints;
  DWORD bV5GammaRed;
  DWORD bV5GammaGreen;
  DWORD bV5GammaBlue;
  DWORD bV5Intent;
  // Counted in bytes from the start of this header, not from the start of a file or of the pixel
  // bits.
  DWORD bV5ProfileData;
  DWORD bV5ProfileSize;
  DWORD bV5Reserved;
} BITMAPV5HEADER, *LPBITMAPV5HEADER;

// The array is the start of a variable-length table, so sizeof (44) covers just one colour. A full
// 8-bit table needs 40 + 256 * 4 = 1064 bytes. When biSize is larger than 40 the table starts
// biSize bytes in, and bmiColors points into the header instead.
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *LPBITMAPCOREINFO;

#pragma pack(push, 2)
// Packed to 2 bytes so that bfSize sits at offset 2, as in the file. Natural alignment would pad
// it to offset 4 and make the structure 16 bytes. The header that follows in a file image starts
// at byte 14, so its DWORDs are not 4-byte aligned.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of this file header. For a 24-bit image with a 40-byte header and no
  // table it is 14 + 40 = 54; with 256 colours it is 54 + 1024 = 1078.
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// Begins with a complete BITMAP, so a reader that wants only that part can use the same leading
// bytes.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // A POINT although a pen has one width: Windows uses x and ignores y. The extra LONG still
  // counts towards the asserted 16 bytes.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

// Variable length: elpNumEntries dash lengths start at elpStyleEntry, and sizeof makes room for
// one. Compute a buffer from the offset of elpStyleEntry plus 4 bytes an entry.
typedef struct tagEXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
} EXTLOGPEN, *LPEXTLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because its meaning follows lbStyle: an HS_ index for BS_HATCHED, a bitmap
  // handle for BS_PATTERN, a pointer to a packed DIB for BS_DIBPATTERNPT. Narrowing it to 32 bits
  // would cut off the pointer.
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

// Red first, the reverse of RGBQUAD, so turning a palette into a DIB colour table means swapping
// members, not copying memory. The fourth byte holds the PC_RESERVED, PC_EXPLICIT and
// PC_NOCOLLAPSE flags.
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

// palNumEntries gives the real length of the array. A 256-colour palette needs 4 + 256 * 4 = 1028
// bytes, against a sizeof of 8.
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// nCount counts rectangles and nRgnSize counts their bytes. Three rectangles give 3 and 48, and
// the whole block with this header is 80 bytes.
typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER;

// Size a block as sizeof(RGNDATAHEADER) + nRgnSize. sizeof(RGNDATA) is 36, since the one-byte
// Buffer is padded to 4, and would overstate it.
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
} RGNDATA, *LPRGNDATA;

// Maps x to x * eM11 + y * eM21 + eDx and y to x * eM12 + y * eM22 + eDy. With eM11 = 2, eM21 = 0
// and eDx = 10, x = 5 becomes 20.
typedef struct tagXFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM, *LPXFORM;

typedef int(CALLBACK* ABORTPROC)(HDC, int);

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;
// A fixed alias, so defining UNICODE does not switch the plain name to a wide structure.
typedef DOCINFOA DOCINFO;
typedef LPDOCINFOA LPDOCINFO;

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

typedef struct _devicemodeA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  // A mask of DM_ bits saying which members carry a value. Landscape A4, for example, is
  // DM_ORIENTATION | DM_PAPERSIZE = 3.
  DWORD dmFields;
  // Eight shorts for a printer share 16 bytes with the display position and orientation. Writing
  // dmPosition overwrites dmOrientation to dmPaperWidth, so use one side only.
  union {
    struct {
      short dmOrientation;
      short dmPaperSize;
      short dmPaperLength;  // tenths of a millimetre
      short dmPaperWidth;   // tenths of a millimetre
      short dmScale;
      short dmCopies;
      short dmDefaultSource;
      short dmPrintQuality;  // x resolution in dpi when positive
    };
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
typedef DEVMODEA DEVMODE;
typedef PDEVMODEA PDEVMODE;
typedef LPDEVMODEA LPDEVMODE;

static_assert(sizeof(RGBQUAD) == 4 && sizeof(RGBTRIPLE) == 3);
// Also proves that LONG is 4 bytes: with an 8-byte LONG the 40-byte header would grow to 64.
static_assert(sizeof(BITMAPCOREHEADER) == 12 && sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPV4HEADER) == 108 && sizeof(BITMAPV5HEADER) == 124);
// The 14 fails if the 2-byte packing is lost, the 44 if RGBQUAD or the header changes.
static_assert(sizeof(BITMAPINFO) == 44 && sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(LOGPALETTE) == 8);
static_assert(sizeof(RGNDATAHEADER) == 32 && sizeof(LOGPEN) == 16);
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DIBSECTION, dsBmih) == sizeof(BITMAP));

// ---------------------------------------------------------------------------
// Constants

// Colours
#define CLR_NONE 0xFFFFFFFFL
// The top byte is not zero, so neither this nor CLR_NONE can equal a colour made by RGB.
#define CLR_DEFAULT 0xFF000000L

// Binary raster operations (SetROP2)
#define R2_BLACK 1
// Each code is a truth table plus one, with bit number pen * 2 + destination. R2_XORPEN is 7, so
// its table is 6 = 0110: set where exactly one input is 1. R2_COPYPEN is 13, table 1100: the pen
// itself.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define R2_LAST 16

// Ternary raster operations (the high word's low byte is the truth table of
// the boolean function of pattern, source and destination)
#define SRCCOPY (DWORD)0x00CC0020
// The table byte comes from combining pattern = F0, source = CC and destination = AA. Source OR
// destination is CC | AA = EE, and SRCAND is CC & AA = 88.
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define SRCERASE (DWORD)0x00440328
#define NOTSRCCOPY (DWORD)0x00330008
#define NOTSRCERASE (DWORD)0x001100A6
#define MERGECOPY (DWORD)0x00C000CA
#define MERGEPAINT (DWORD)0x00BB0226
// F0 is the pattern alone. A table ignores the source when ((t >> 2) ^ t) & 33 is 0: F0 gives 3C ^
// F0 = CC, and CC & 33 = 0, while SRCCOPY gives 33.
#define PATCOPY (DWORD)0x00F00021
#define PATPAINT (DWORD)0x00FB0A09
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062
#define NOMIRRORBITMAP (DWORD)0x80000000
#define CAPTUREBLT (DWORD)0x40000000
// Puts the table byte of back into the top byte and leaves fore whole. MAKEROP4(SRCCOPY, SRCAND)
// is 0x88CC0020. That top byte is also where NOMIRRORBITMAP and CAPTUREBLT lie, so the two uses
// can't be mixed.
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2
#define BKMODE_LAST 2

// Stretch modes
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Polygon fill modes
#define ALTERNATE 1
// The modes differ where outlines overlap: the centre of a five-pointed star drawn in one stroke
// is filled by WINDING and left open by ALTERNATE.
#define WINDING 2

// Mapping modes
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Region results and combination modes
#define ERROR 0
// An empty region is a success and not 0, so compare with ERROR to detect failure and with
// NULLREGION to detect emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1

// Stock objects (the font indices are in gdi/font.h)
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The indices skipped between the pens and DC_BRUSH include the stock fonts, so they are not free
// for new objects.
#define DEFAULT_PALETTE 15
#define DC_BRUSH 18
#define DC_PEN 19
#define STOCK_LAST 19

// Object types
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
// A memory DC has its own type, so a test for "is a DC" that checks OBJ_DC alone misses it.
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14

// Pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four fields: line style in bits 0 to 3, end cap in 8 to 11, join in 12 to 15,
// type in 16 to 19. PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER is 0x00012201.
#define PS_STYLE_MASK 0x0000000F
// Zero, like PS_SOLID, PS_JOIN_ROUND and PS_COSMETIC, so testing with & can't find it. Mask the
// field and compare.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brush styles and hatches
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// GetDeviceCaps indices
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
// The vertical index comes first here, the reverse of HORZRES and VERTRES.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

// TECHNOLOGY values
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// RASTERCAPS bits
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_GDI20_STATE 0x0020
#define RC_SAVEBITMAP 0x0040
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
#define RC_OP_DX_OUTPUT 0x4000
#define RC_DEVBITS 0x8000

// CLIPCAPS, CURVECAPS, LINECAPS, POLYGONALCAPS, TEXTCAPS (the ones we report)
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_ROUNDRECT 256
#define LC_POLYLINE 2
#define LC_WIDE 16
#define LC_STYLED 32
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
#define PC_SCANLINE 8
#define TC_OP_CHARACTER 0x00000001
#define TC_CR_ANY 0x00000020
#define TC_RA_ABLE 0x00002000

// Bitmaps and DIBs
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indices instead of RGBQUADs, so 256 entries take 512
// bytes and the pixel bits of a packed DIB start earlier.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Palettes
#define PC_RESERVED 0x01
// Shares its prefix and value with PC_RECTANGLE, a POLYGONALCAPS bit; the compiler won't notice if
// the two sets are mixed.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Printing
#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)
#define DI_APPBANDING 0x00000001
#define DI_ROPS_READ_DESTINATION 0x00000002

// DEVMODE fields and values
#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
// Negative, so the sign of dmPrintQuality separates these named qualities from a resolution in
// dpi.
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// ---------------------------------------------------------------------------
// Colour macros not in base/windef.h
#define DIBINDEX(n) ((COLORREF)(0x10FF0000 | (DWORD)(WORD)(n)))

// ---------------------------------------------------------------------------
// Device contexts

HDC CreateDC(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort, const DEVMODEA* pdm);
HDC CreateIC(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR pszPort, const DEVMODEA* pdm);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();

int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
// Device x is logical x - window origin + viewport origin. With a window origin of 10 and a
// viewport origin of 30, logical 15 lands on device 35.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
BOOL GetDCOrgEx(HDC hdc, LPPOINT lppt);

// Clipping (regions are given in device coordinates, rectangles in logical)
int SelectClipRgn(HDC hdc, HRGN hrgn);
// With a viewport origin of (20, 0), a region edge at 25 matches a clip rectangle edge at 5.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
int GetClipBox(HDC hdc, LPRECT lprect);
int GetClipRgn(HDC hdc, HRGN hrgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprect);

// Attributes
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCPenColor(HDC hdc);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);

// ---------------------------------------------------------------------------
// Objects

HGDIOBJ GetStockObject(int i);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
int GetObject(HANDLE h, int c, LPVOID pv);
BOOL DeleteObject(HGDIOBJ ho);
DWORD GetObjectType(HGDIOBJ h);
BOOL UnrealizeObject(HGDIOBJ h);

HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                  const DWORD* pstyle);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);

// ---------------------------------------------------------------------------
// Drawing (coordinates are logical; the last pixel of a line is not drawn,
// filled shapes cover [left, right) x [top, bottom) like Windows)

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
// asz splits apt into csz consecutive runs: counts {3, 2} take points 0 to 2, then 3 to 4. apt
// must hold at least the sum of the counts.
BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// There is no source DC, so the operation has to be one whose table ignores the source, such as
// PATCOPY or DSTINVERT.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
BOOL InvertRgn(HDC hdc, HRGN hrgn);

// ---------------------------------------------------------------------------
// Blits

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc,
             int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi,
                  UINT iUsage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT StartScan, UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                      UINT ColorUse);

// ---------------------------------------------------------------------------
// Bitmaps and DIBs

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP* pbm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits,
                         HANDLE hSection, DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage);
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits,
              const BITMAPINFO* lpbmi, UINT ColorUse);
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits);
BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);
BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz);
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq);
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq);

// ---------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE* plpal);
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries);
UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
BOOL ResizePalette(HPALETTE hpal, UINT n);
HPALETTE CreateHalftonePalette(HDC hdc);

// ---------------------------------------------------------------------------
// Regions (right and bottom edges exclusive)

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateEllipticRgnIndirect(const RECT* lprect);
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
HRGN CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);
HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// hrgnDst receives the result in place, so it must already be a region, for example an empty one
// from CreateRectRgn. The order of the sources matters for RGN_DIFF, which removes hrgnSrc2 from
// hrgnSrc1.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);

// ---------------------------------------------------------------------------
// Printing

int StartDoc(HDC hdc, const DOCINFOA* lpdi);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);
