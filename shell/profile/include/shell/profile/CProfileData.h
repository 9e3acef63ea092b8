#pragma once
// CProfileData: one ini file read and written through the system's private
// profile calls. The viewer's program exports it for the other programs of
// the family (link the program with qv_export_profile_data, see
// shell/profile/CMakeLists.txt), so its layout and members stay as they are:
// one path, a virtual destructor and a virtual SetFile.
//
// A whole section travels as one text whose lines ("key=value") are joined
// by "$": "TYPE=Home$MONDE=2". A "$" inside a value therefore cannot travel
// in a section text; callers that may hold one write that value with
// SetString.

#include "mfc/CString.h"

#define QV_PROFILE_EXPORT __attribute__((visibility("default")))

class QV_PROFILE_EXPORT CProfileData {
 public:
  CProfileData();
  CProfileData(const CProfileData& other);
  virtual ~CProfileData();
  CProfileData& operator=(const CProfileData& other);

  // The ini file every other call works on.
  virtual void SetFile(LPCSTR pszPath);

  // The whole section, its lines joined by "$" (no trailing "$"); the count
  // of characters read. A missing or empty section gives "" and 0. A
  // section of any length is read whole.
  DWORD GetSection(LPCSTR pszSection, CString& strText);
  // One value, read whole whatever its length; its length, or (DWORD)-1
  // when the value is empty or missing.
  DWORD GetString(LPCSTR pszSection, LPCSTR pszKey, CString& strText);
  // Replaces the section's lines with those of the "$"-joined text (empty
  // lines are dropped). Afterwards the caller's text holds only its first
  // line, as callers of the exported class have always seen. The system
  // call's success flag.
  int SetSection(LPCSTR pszSection, CString& strText);
  // Writes one value; the system call's success flag.
  int SetString(LPCSTR pszSection, LPCSTR pszKey, const CString& strText);

  const CString& GetFile() const { return m_strPath; }

 protected:
  CString m_strPath;
};
