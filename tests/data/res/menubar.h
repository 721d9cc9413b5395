#define IDR_MB_FIVE 400
#define IDR_MB_FOUR 401
#define IDR_MB_MISSING 402
// 33 one-popup menus, 410 to 442.
#define IDR_MB_MANY_FIRST 410
#define ID_MB_ITEM 32900
#define ID_MB_SUBITEM 32901
#define ID_MB_OTHER 32902
// A frame resource with a title and an icon but no menu.
#define IDR_MB_NOMENU 450
// Popups with a command between them at the top level.
#define IDR_MB_MIXED 451
