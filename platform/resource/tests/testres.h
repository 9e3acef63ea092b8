// Ids of the loader tests' resources.
#define IDS_HELLO 1
#define IDS_ACCENTS 17
#define IDS_EMPTY 18
#define IDS_ESCAPES 19
#define IDD_SMALL 136
#define IDR_MENU 128
#define IDR_ACCEL 129
#define IDI_TWO 130
#define IDC_ARROWCUR 166
#define IDB_TINY 140
