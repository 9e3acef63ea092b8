/*
 * Defines the installation paths shared across the program, and a helper that readies a folder for
 * appending names.
 */
#include "app/QVInstallValues.h"

CString g_strBinPath;
CString g_strDataPath;
CString g_strRDataPath;
CString g_strGuiPath;
CString g_strDocumentsPath;
CString g_strSharedBinPath;
int g_nMaxRes = 0;

CString QVWithTrailingSeparator(const CString& folder) {
  // Left empty, as a lone separator would mean the root.
  if (folder.IsEmpty()) return folder;
  const char last = folder[folder.GetLength() - 1];
  return last == '\\' || last == '/' ? folder : folder + "\\";
}
