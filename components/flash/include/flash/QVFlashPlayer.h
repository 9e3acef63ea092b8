#pragma once
// The Flash control stand-in QVFlashPlayer: a control (com/olecontrol.h)
// that plays the movies of flash/QVMovie.h in its window and fires the
// movie buttons' FSCommand events. Hosts create it by its class id, which
// they read from the registry under the ProgID "ShockwaveFlash.ShockwaveFlash"
// (library QVFlash.dll; the sample installation keeps it beside its set-up
// program, "bin\FlashPlayer\"), and drive it through IDispatch:
//
//   102  Movie         property, text: the movie file (a Windows path).
//                      Setting it loads the movie at frame 0, stopped;
//                      HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a file
//                      that cannot be read and ERROR_INVALID_DATA for one that
//                      is no movie (the previous movie is then dropped).
//   112  Play          method: plays from the current frame.
//   120  ScaleMode     property, 32-bit: how the stage fills the window:
//                      0 whole stage, proportions kept (bands around it),
//                      1 window filled, proportions kept (the stage cut),
//                      2 stage stretched to the window, 3 stage at its size;
//                      E_INVALIDARG for other values.
//   127  GotoFrame     method (32-bit frame): shows that frame (clamped to
//                      the movie) and stops playing.
//   128  CurrentFrame  method → 32-bit: the frame shown.
//   129  IsPlaying     method → Boolean.
//   135  Menu          property, Boolean: a right click shows the player's
//                      menu (play, loop, rewind); FALSE: no menu.
//   139  Loop          property, Boolean: playing past the last frame starts
//                      again at frame 0 (else it stops there).
//   151  SetVariable   method (name, value): sets a movie variable, which the
//                      fields that show it draw.
//   152  GetVariable   method (name) → text (empty when not set).
// Event 150 FSCommand (command, argument), both texts: a movie button was
// clicked (pressed and released over the same button).
//
// DllRegisterServer writes the class keys with the ProgID
// "ShockwaveFlash.ShockwaveFlash" and the version that hosts check,
// "SOFTWARE\Microsoft\Active Setup\Installed Components\{class id}"
// Version = QVFLASH_VERSION; DllUnregisterServer removes them.

#include "base/windef.h"
#include "com/unknwn.h"

// {8CC16CAE-F6FC-4768-B476-E7F0A2ECE378}
QV_DEFINE_GUID(CLSID_QVFlashPlayer, 0x8CC16CAE, 0xF6FC, 0x4768, 0xB4, 0x76, 0xE7, 0xF0, 0xA2, 0xEC, 0xE3, 0x78);
// The event interface: {F1A1B7C9-45DB-4750-BE22-B63353EE43C6}
QV_DEFINE_GUID(DIID_QVFlashPlayerEvents, 0xF1A1B7C9, 0x45DB, 0x4750, 0xBE, 0x22, 0xB6, 0x33, 0x53, 0xEE, 0x43,
               0xC6);

#define QVFLASH_PROGID "ShockwaveFlash.ShockwaveFlash"
#define QVFLASH_VERSION "9,0,47,0"

#define QVFLASH_DISPID_MOVIE 102
#define QVFLASH_DISPID_PLAY 112
#define QVFLASH_DISPID_SCALEMODE 120
#define QVFLASH_DISPID_GOTOFRAME 127
#define QVFLASH_DISPID_CURRENTFRAME 128
#define QVFLASH_DISPID_ISPLAYING 129
#define QVFLASH_DISPID_MENU 135
#define QVFLASH_DISPID_LOOP 139
#define QVFLASH_DISPID_SETVARIABLE 151
#define QVFLASH_DISPID_GETVARIABLE 152
#define QVFLASH_DISPID_FSCOMMAND 150

// Setting (qv::settings) that makes the creation of the control fail.
#define QVFLASH_FAIL_SETTING "FailQVFlash"
