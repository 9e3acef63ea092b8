#include "display/QVCancelPrint.h"

int g_bCancelPrint = 0;
