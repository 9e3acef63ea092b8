// Identifiers of the language resource library's resources.

// Strings
#define IDS_BASKET_EXPORT_CAPTION   61908
#define IDS_TIP_LEFT_PIN            62015
#define IDS_TIP_LEFT_UNPIN          62016
#define IDS_TIP_RIGHT_PIN           62017
#define IDS_TIP_RIGHT_UNPIN         62018

// Strings of the central view
#define IDS_SOUND_HELD_ELSEWHERE    62101
#define IDS_SOUND_NOT_GIVEN         62102
#define IDS_SOUND_REFUSED           62103

// Skin chooser
#define IDD_SKIN_CHOOSER            136
#define IDC_SKIN_APPLY              1025

// Cursors
#define IDC_LINK_HAND               166
