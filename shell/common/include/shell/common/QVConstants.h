#pragma once
// The constants every source file of the viewer shares: registry key paths
// and value names, the 70 document-type words, the heading level tags of
// article outlines, and the registered window messages with the status
// codes. docs/settings.md lists every registry value with its type and
// default.

#include "base/windef.h"

// ---- Registry keys (under HKEY_LOCAL_MACHINE unless said otherwise) ----

// Read access plus KEY_SET_VALUE and KEY_CREATE_SUB_KEY: how start-up opens
// the product key for reading and writing.
#define QV_KEY_READWRITE 0x2001F

extern const char QV_KEY_MAKER[];                // "SOFTWARE\Brevanix"
extern const char QV_KEY_BRAND[];                // "SOFTWARE\Dalvigne"
extern const char QV_KEY_PRODUCT[];              // "SOFTWARE\Brevanix\Vorna_medical"
extern const char QV_KEY_OPTIONS[];              // product key + "\options"
extern const char QV_KEY_OPTIONS_STARTUP[];      // product key + "\Options" (the same key)
extern const char QV_KEY_SHARED[];               // "SOFTWARE\Brevanix\Shared"
extern const char QV_KEY_ENGINE[];               // "SOFTWARE\Brevanix\Vorna": the renderers' key text
extern const char QV_KEY_MEDIA[];                // "SOFTWARE\Brevanix\VORNA_MEDIA\"
extern const char QV_KEY_TRANSLATION[];          // "SOFTWARE\Brevanix\Parlova_FRA_ANG_C"
extern const char QV_KEY_FLASH_CLSID[];          // "SOFTWARE\Classes\ShockwaveFlash.ShockwaveFlash\CLSID"
extern const char QV_KEY_ACTIVE_SETUP[];         // "SOFTWARE\Microsoft\Active Setup\Installed Components\" + class id
extern const char QV_KEY_CLASSES_CLSID[];        // "SOFTWARE\Classes\CLSID\" + class id + QV_KEY_INPROCSERVER
extern const char QV_KEY_INPROCSERVER[];         // "\InprocServer32"
extern const char QV_KEY_SHELL_FOLDERS[];        // HKEY_CURRENT_USER: "Software\...\Explorer\Shell Folders"
extern const char QV_KEY_INSTALLSHIELD[];        // "SOFTWARE\InstallShield"
extern const char QV_KEY_UNINSTALL[];            // "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
extern const char QV_KEY_MTA_SERVICE[];          // "SYSTEM\CurrentControlSet\Services\QVSrv_MTA"
extern const char QV_KEY_RENDERERS[];            // product key + "\Renderers": renderer class ids by role

// ---- Registry value names ----

// Product key.
extern const char QV_VAL_BIN_PATH[];         // "BIN_PATH" (also in the shared and translation keys)
extern const char QV_VAL_DATA_PATH[];        // "DATA_PATH" (also in the shared and engine keys)
extern const char QV_VAL_RDATA_PATH[];       // "RDATA_PATH"
extern const char QV_VAL_GUI_PATH[];         // "GUI_PATH" (also in the engine key)
extern const char QV_VAL_RES_PATH[];         // "RES_PATH"
extern const char QV_VAL_DOCUMENTS_PATH[];   // "DOCUMENTS_PATH"
extern const char QV_VAL_MAX_RES[];          // "MAX_RES"
extern const char QV_VAL_LANGUAGE[];         // "Language" (the media key writes "LANGUAGE": same name)
extern const char QV_VAL_DEBUG[];            // "Debug"
extern const char QV_VAL_REGISTER_DLL[];     // "RegisterDLL"
extern const char QV_VAL_CMD_LINE[];         // "CMD_LINE"
extern const char QV_VAL_BMW_PATH[];         // "BMW_PATH"
extern const char QV_VAL_ROOT_SITE[];        // "ROOT_SITE"
extern const char QV_VAL_LOCAL_ROOT[];       // "LOCAL_ROOT"
extern const char QV_VAL_UNINSTALL[];        // "UNINSTALL"
extern const char QV_VAL_UNINSTALL_SHARED[]; // "UNINSTALL_SHARED" (also in the shared key)
// Options key.
extern const char QV_VAL_MAX_SIZE[];         // "MaxSize"
extern const char QV_VAL_CX[];               // "CX"
extern const char QV_VAL_CY[];               // "CY"
extern const char QV_VAL_PREFERENCES[];      // "Preferences": REG_BINARY, 6 bytes
extern const char QV_VAL_MEDIA[];            // "media"
extern const char QV_VAL_FONT[];             // "font"
extern const char QV_VAL_SKIN[];             // "SKIN" (also written "skin")
extern const char QV_VAL_INFO_BULLE[];       // "InfoBulle"
extern const char QV_VAL_MIN_IMPRIM[];       // "MIN_IMPRIM"
// Shared key.
extern const char QV_VAL_REGISTER_DLL3[];    // "RegisterDLL3"
extern const char QV_VAL_COUNT_SHARED[];     // "COUNT_SHARED"
extern const char QV_VAL_WEB[];              // "bWeb"
// Media key.
extern const char QV_VAL_TYPE_INSTALL[];     // "TYPE_INSTALL"
// A splitter's key.
extern const char QV_VAL_POSX[];             // "PosX"
// The desktop folder under QV_KEY_SHELL_FOLDERS.
extern const char QV_VAL_DESKTOP[];          // "Desktop"
// The reader's documents folder under QV_KEY_SHELL_FOLDERS.
extern const char QV_VAL_PERSONAL[];         // "Personal"
// Renderer roles under QV_KEY_RENDERERS: each a class id as text
// ("{...}"); the two lists hold class ids separated by ";".
extern const char QV_VAL_CLSID_HABMOT[];             // "CLSID_HabMot"
extern const char QV_VAL_CLSID_HABTABLEAU[];         // "CLSID_HabTableau"
extern const char QV_VAL_CLSID_HABLISTE[];           // "CLSID_HabListe"
extern const char QV_VAL_CLSID_HABMODE2[];           // "CLSID_HabMode2"
extern const char QV_VAL_CLSID_HABQUIZ[];            // "CLSID_HabQuiz"
extern const char QV_VAL_CLSID_HABWORLD4[];          // "CLSID_HabWorld4"
extern const char QV_VAL_CLSID_HABWORLD5[];          // "CLSID_HabWorld5"
extern const char QV_VAL_CLSID_HABWORLD7[];          // "CLSID_HabWorld7"
extern const char QV_VAL_CLSID_HABCONVERTISSEUR[];   // "CLSID_HabConvertisseur"
extern const char QV_VAL_CLSID_HABCONJUGAISON[];     // "CLSID_HabConjugaison"
extern const char QV_VAL_CLSID_HABSOUNDEXCLUSIVE[];  // "CLSID_HabSoundExclusive"
extern const char QV_VAL_CLSID_HABNEEDSSOUND[];      // "CLSID_HabNeedsSound"
extern const char QV_VAL_SOUND_RENDERER_CLASSES[];   // "SoundRendererClasses"
extern const char QV_VAL_REFIT_RENDERER_CLASSES[];   // "RefitRendererClasses"

// ---- Defaults of values that may be absent ----

extern const char QV_DEFAULT_BIN_PATH[];        // "C:\Program Files\Dalvigne Multimédia\Vorna2\bin\"
extern const char QV_DEFAULT_DATA_PATH[];       // "C:\Program Files\Dalvigne Multimédia\Vorna2\DATA\"
extern const char QV_DEFAULT_GUI_PATH[];        // "C:\Program Files\Dalvigne Multimédia\Vorna2\DATA\GUI\"
extern const char QV_DEFAULT_DOCUMENTS_PATH[];  // "C:\Program Files\Dalvigne Multimédia\Vorna2\Documents Vorna\"
extern const char QV_DEFAULT_MAX_RES[];         // "500"
extern const char QV_DEFAULT_LANGUAGE[];        // "040c"
extern const char QV_DEFAULT_SKIN[];            // "défaut"
#define QV_DEFAULT_DEBUG 0
#define QV_DEFAULT_REGISTER_DLL 1
#define QV_DEFAULT_REGISTER_DLL3 1
#define QV_DEFAULT_MAX_SIZE 0

// ---- Document types ----

// 70 words: 35 types, then the same 35 prefixed with "ACTU-" (index i + 35
// is the twin of index i). The content server maps each to an identifier at
// start-up; documents are compared with those identifiers by index.
#define QV_DOCTYPE_COUNT 70
#define QV_DOCTYPE_ACTU_OFFSET 35
extern const char* const g_szDocTypes[QV_DOCTYPE_COUNT];

// ---- Heading level tags of article outlines ----

// Six levels of three forms each.
#define QV_HEADING_LEVELS 6
#define QV_HEADING_FORMS 3
extern const char* const g_szHeadingTags[QV_HEADING_LEVELS][QV_HEADING_FORMS];
extern const char QV_TAG_PLAN[];  // "<PLAN>"

// ---- Registered window messages and status codes ----

// Each holds the number RegisterWindowMessage gives its name (the variable's
// own name); 0 until RegisterCommonMessages has run.
extern UINT WM_POPUPWITHIDL;
extern UINT WM_DOHYPERTEXT;
extern UINT WM_OPENTABLEAU;
extern UINT WM_OPENCONVERTER;
extern UINT WM_OPENBRANCHE;
extern UINT WM_SEARCHFULL_FROMHAB;
extern UINT WM_SETASSOCIATEDDOCUMENT;
extern UINT WM_SETLOADLEGEND;
extern UINT WM_RESIZEFRAME;
extern UINT WM_POPUPCONTEXTMENU;
extern UINT WM_USER_CHANGETITLE;
extern UINT WM_HYPERTEXT_WND;
extern UINT WM_CANCOLLECTITEM;
extern UINT WM_COLLECTITEM;
extern UINT MSWHEEL_ROLLMSG;
extern UINT WM_HYPERLINK;
extern UINT IDC_BEFORE_TRACKING;
extern UINT IDC_AFTER_TRACKING;
extern UINT CWndExMsg_ParentSizeChanged_First;
extern UINT CWndExMsg_ParentSizeChanged_Last;
extern UINT GET_WINDOW__VORNA_MSG;
extern UINT PARSE_VORNA_COMMAND_LINE_MSG;
extern UINT WM_USER_CHANGESKIN;
extern UINT WM_USER_ALL;
extern UINT WM_USER_PAYS;
extern UINT WM_USER_WORLD;
extern UINT WM_USER_CHANGEPOS;
extern UINT WM_USER_CHANGEPAGE;
extern UINT WM_NORESOURCES;
extern UINT WM_USER_START;
extern UINT WM_USER_END;
extern UINT WM_EXPAND;
extern UINT WM_MINIMIZE_TREE;
extern UINT WM_MAXIMIZE_TREE;
extern UINT WM_MINIMIZE_LIST;
// Status codes: arguments of CQVExplorerApp::SetStatusCode only.
extern UINT V2_ISLOADING;
extern UINT V2_ISREADY;
extern UINT V2_ISSEARCHING;
extern UINT V2_ISASSOCSEARCHING;
extern UINT V2_ISPREPAREDISPLAY;

struct QV_REGISTERED_MESSAGE {
  LPCSTR name;   // the name registered
  UINT* number;  // where its number is kept
};
#define QV_REGISTERED_MESSAGE_COUNT 40
extern const QV_REGISTERED_MESSAGE g_registeredMessages[QV_REGISTERED_MESSAGE_COUNT];

// Registers every name above and keeps the numbers. Called once at start-up
// before any window exists; calling it again gives the same numbers. FALSE
// (with the last error of RegisterWindowMessage) when a name could not be
// registered; its number stays 0.
BOOL RegisterCommonMessages();
