// Identifiers of the language resource library's resources.

// The program: its title and icon (the main frame's resource), the icon of
// its documents, the status texts and the Flash player message.
#define IDR_MAINFRAME               128
#define IDI_DOCUMENT                154
#define IDS_STATUS_LOADING          61701
#define IDS_STATUS_READY            61702
#define IDS_STATUS_SEARCHING        61703
#define IDS_STATUS_ASSOCSEARCHING   61704
#define IDS_STATUS_PREPAREDISPLAY   61705
#define IDS_FLASH_MISSING           62201

// Strings
#define IDS_BASKET_EXPORT_CAPTION   61908

// Copy, basket export and printing
#define IDS_PRINT_HEADER_RIGHT      61901
#define IDS_COPY_NOTICE             61902
#define IDS_PRINT_PAGE_FOOTER       61903
#define IDS_PRINT_RESULTS_TITLE     61904
#define IDS_PRINT_OUTLINE_TITLE     61905
#define IDS_PRINT_PROGRESS_CAPTION  61906
#define IDS_PRINT_PAGE_COUNT        61907
#define IDS_TIP_LEFT_PIN            62015
#define IDS_TIP_LEFT_UNPIN          62016
#define IDS_TIP_RIGHT_PIN           62017
#define IDS_TIP_RIGHT_UNPIN         62018

// Strings of the central view
#define IDS_SOUND_HELD_ELSEWHERE    62101
#define IDS_SOUND_NOT_GIVEN         62102
#define IDS_SOUND_REFUSED           62103

// Light viewer and word look-up popup (61303, 61304, 61401, 61407 and 61408
// are the navigation panes' world names, list name and legend titles)
#define IDS_CONVERTER_CAPTION       32742
#define IDS_CONJUGATION_CAPTION     32810
#define IDS_LIGHT_CHRONO_CAPTION    61430
#define IDS_LIGHT_URL_CAPTION       61431
#define IDS_LIGHT_CITATION_CAPTION  61432
#define IDS_LIGHT_MAP_CAPTION       61433
#define IDS_LIGHT_COPY              61441
#define IDS_LIGHT_PRINT             61442
#define IDS_BUTTON_CLOSE            61802
#define IDS_BUTTON_OPEN_IN_VIEW     61803
#define IDS_POPUP_CAPTION           61804
#define IDS_TIP_OPEN_IN_VIEW        62014

// Skin chooser
#define IDD_SKIN_CHOOSER            136
#define IDC_SKIN_APPLY              1025

// Cursors
#define IDC_LINK_HAND               166

// Search: prompts, result titles and the list dialog
#define IDS_SEARCH_NONE             3008
#define IDS_SEARCH_LIMIT            3025
#define IDS_SEARCH_REFUSED          3029
#define IDS_SEARCH_CAPTION          3030
#define IDS_SEARCH_MERGE            3034
#define IDS_RESULTS_NEAR            61410
#define IDS_RESULTS_MENTIONED       61411
#define IDS_ASSOC_NONE              61412
#define IDS_POPUP_HEADER            61413
#define IDS_ASSOC_NONE_CHRONO       61414
#define IDS_ASSOC_NONE_URL          61415
#define IDS_ASSOC_NONE_CITATION     61416
#define IDS_ASSOC_CHRONO_COUNT      61420
#define IDS_ASSOC_URL_COUNT         61421
#define IDS_ASSOC_CITATION_COUNT    61422
#define IDS_RESULTS_RELEVANCE       61423
#define IDS_RESULTS_CHRONOLOGY      61424
#define IDS_ASSOC_URL_TITLE         61425
#define IDS_BAND_ARTICLES           61501
#define IDS_BAND_PERSONS            61502
#define IDS_BAND_WORKS              61503
#define IDS_BAND_PLACES             61504
#define IDS_BAND_THEMATIC           61505
#define IDS_BAND_OTHER              61506
#define IDS_BAND_NEWS               61507
#define IDS_BAND_TEXT               61508
#define IDS_MEDIA_ANIMATIONS        61601
#define IDS_MEDIA_3D                61602
#define IDS_MEDIA_INTERACTIVE       61603
#define IDS_MEDIA_VIDEOS            61604
#define IDS_MEDIA_PICTURES          61605
#define IDS_MEDIA_SOUNDS            61606
#define IDS_MEDIA_PANORAMAS         61607
#define IDS_LIST_DIALOG_HEADER      61805

// List dialog
#define IDD_LIST_DIALOG             163

// Navigation panes: world names, panel tabs, section titles
#define IDS_WORLD_ARTICLES          61301
#define IDS_WORLD_MEDIA             61302
#define IDS_WORLD_ATLAS             61303
#define IDS_WORLD_FIGURES           61304
#define IDS_WORLD_CHRONOLOGY        61305
#define IDS_WORLD_QUOTATIONS        61306
#define IDS_WORLD_MAPS              61307
#define IDS_WORLD_LINKS             61308
#define IDS_ASSOC_ARTICLES          61309
#define IDS_ASSOC_MOTIVIA           61310
#define IDS_ASSOC_OTHER_MAPS        61311
#define IDS_ASSOC_MAPS              61315
#define IDS_RESULTS_LIST            61401
#define IDS_TAB_ASSOCIATED          61405
#define IDS_TAB_PLAN                61406
#define IDS_TAB_PATH                61407
#define IDS_PATH_LEGEND             61408
#define IDS_RESULTS_LIST_TIP        62005
#define IDS_TAB_ASSOCIATED_TIP      62007
#define IDS_TAB_PLAN_TIP            62008
#define IDS_TAB_PATH_TIP            62009

// History and favourites: messages, the name dialog's captions
#define IDS_FAVORITE_EMPTY_NAME     62104
#define IDS_FAVORITE_NO_ENTRY       62105
#define IDS_FAVORITE_REPLACE        62108
#define IDS_FAVORITE_ADD_CAPTION    32750
#define IDS_SHORTCUT_CAPTION        32752

// Main frame: the clipboard kept at the end, the translation dictionary
// missing, resources short, and the address of the "what's new" item
#define IDS_KEEP_CLIPBOARD          62107
#define IDS_NO_TRANSLATION          62109
#define IDS_NO_RESOURCES            62110
#define IDS_NEWS_ADDRESS            32747

// Links dialog
#define IDD_LINKS                   100
#define IDC_LINK_SITE               1055
#define IDC_LINK_PUBLISHER          1056
#define IDC_LINK_SUPPORT            1057

// Favourites: name dialog and manager
#define IDD_FAVORITE_NAME           145
#define IDC_FAVORITE_NAME           1026
#define IDD_FAVORITES               170
#define IDC_FAVORITE_DELETE         1058
#define IDC_FAVORITE_DELETE_ALL     1059

// Print options: which parts of the shown document print
#define IDD_PRINT_OPTIONS           161
#define IDC_PRINT_DOCUMENT          1042
#define IDC_PRINT_RESULTS           1043
#define IDC_PRINT_PATH              1044
#define IDC_PRINT_OUTLINE           1045
#define IDC_PRINT_ALL               1050

// Preferences and notices
#define IDD_PREFERENCES             149
#define IDC_PREF_BYTE0              1027
#define IDC_PREF_HYPERTEXT          1028
#define IDC_PREF_KEEP_HISTORY       1029
#define IDC_PREF_WEB_LINK           1030
#define IDC_PREF_QUIT               1032
#define IDD_QUIT_NOTICE             151
#define IDD_LINK_NOTICE             152
#define IDC_NOTICE_DONT_SHOW        1031

// Main frame: its context menu, the dialog templates of its bars, the
// texts of its buttons and titles
#define IDR_CONTEXT_MENU            167
#define IDD_TITLE_BAND              103
#define IDD_MODE_BAR                130
#define IDD_HISTORY_BAR             141
#define IDD_DOCUMENT_BAR            142
#define IDD_NAVIGATION_BAR          143
#define IDC_MODE_OK                 1000
#define IDC_SEARCH_FIELD            1001
#define IDC_WORLD_SELECTOR          1002
#define IDC_MODE_SEARCH             1007
#define IDC_MODE_EXPLORE            1008
#define IDC_MODE_BROWSE             1009
#define IDC_HISTORY_BACK            1010
#define IDC_HISTORY_FORWARD         1011
#define IDC_DOC_PRINT               1013
#define IDC_NAV_HOME                1014
#define IDC_DOC_FAVORITE            1015
#define IDC_DOC_HELP                1016
#define IDC_NAV_WORLD0              1017
#define IDC_NAV_WORLD1              1018
#define IDC_NAV_WORLD2              1019
#define IDC_NAV_WORLD3              1020
#define IDC_NAV_WORLD4              1021
#define IDC_NAV_WORLD5              1022
#define IDC_NAV_WORLD6              1023
#define IDC_NAV_WORLD7              1024
#define IDC_SCOPE_SIMPLE            3012
#define IDC_SCOPE_EXTENDED          3013
#define IDC_SCOPE_FULL              3014
#define IDS_TIP_HOME                61300
#define IDS_TITLE_QUIZ              61314
#define IDS_TIP_FAVORITE            61443
#define IDS_TIP_HELP                57666
#define IDS_HELP_SEARCH             62001
#define IDS_HELP_EXPLORE            62002
#define IDS_HELP_BROWSE             62003
#define IDS_TIP_SEARCH_FIELD        62004

// The central view's all-items displays (worlds 4, 5, 7): their titles
#define IDS_ALL_CHRONOLOGY          3026
#define IDS_ALL_QUOTATIONS          3027
#define IDS_ALL_WEBLINKS            3028
