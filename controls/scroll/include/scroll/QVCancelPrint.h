#pragma once
// The cancel flag of the export and print operations, one for the process.
// The print job sets it to 0 when it starts and stops at its next step once
// it reads 1; the progress window's cancel command sets it to 1.

extern int g_bCancelPrint;
