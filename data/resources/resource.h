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
