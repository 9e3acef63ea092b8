#pragma once
// The page set-up common dialog: paper size and orientation of the
// printer (the GDI's PDF printer), as a small modal dialog. Hooks and
// custom templates are not supported (the call fails with
// ERROR_CALL_NOT_IMPLEMENTED).

#include "dialogs/dialog.h"

typedef UINT_PTR(CALLBACK* LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPSDA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPAGESETUPHOOK lpfnPageSetupHook;
  LPPAGEPAINTHOOK lpfnPagePaintHook;
  LPCSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA, PAGESETUPDLG, *LPPAGESETUPDLGA, *LPPAGESETUPDLG;

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INWININIINTLMEASURE 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEMARGINS 0x00000010
#define PSD_DISABLEPRINTER 0x00000020
#define PSD_NOWARNING 0x00000080
#define PSD_DISABLEORIENTATION 0x00000100
#define PSD_DISABLEPAPER 0x00000200
#define PSD_RETURNDEFAULT 0x00000400
#define PSD_SHOWHELP 0x00000800
#define PSD_ENABLEPAGESETUPHOOK 0x00002000
#define PSD_ENABLEPAGESETUPTEMPLATE 0x00008000
#define PSD_ENABLEPAGESETUPTEMPLATEHANDLE 0x00020000
#define PSD_ENABLEPAGEPAINTHOOK 0x00040000
#define PSD_DISABLEPAGEPAINTING 0x00080000

// Control ids of the dialog
#define IDC_PSD_PAPER 0x0471     // combo box of paper sizes
#define IDC_PSD_PORTRAIT 0x0420  // radio buttons
#define IDC_PSD_LANDSCAPE 0x0421

// TRUE with the choice in *lppsd (hDevMode made when null; the paper size
// in hundredths of millimetres unless PSD_INTHOUSANDTHSOFINCHES), FALSE when
// cancelled. The chosen paper also becomes the default of new printer DCs.
BOOL PageSetupDlgA(LPPAGESETUPDLGA lppsd);
#define PageSetupDlg PageSetupDlgA
DWORD CommDlgExtendedError();
