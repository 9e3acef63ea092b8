/*
 * Defines the program-wide cancel flag, which starts at 0.
 */
#include "scroll/QVCancelPrint.h"

int g_bCancelPrint = 0;
