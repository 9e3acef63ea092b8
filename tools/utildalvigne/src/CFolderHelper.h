#pragma once
// Makes a folder current, as the installers' steps address folders. The
// library's walks work on absolute paths; Enter only tells whether the
// folder can be entered at all.

#include "mfc/CObject.h"
#include "mfc/CString.h"

class CFolderHelper : public CObject {
 public:
  // Removes one trailing backslash and makes the folder current; FALSE for
  // an empty path or a folder that cannot be entered.
  BOOL Enter(const CString& folder);
};

// Restores the current folder of the caller when it goes out of scope.
class CKeepCurrentFolder {
 public:
  CKeepCurrentFolder();
  ~CKeepCurrentFolder();
  CKeepCurrentFolder(const CKeepCurrentFolder&) = delete;
  CKeepCurrentFolder& operator=(const CKeepCurrentFolder&) = delete;

 private:
  CString m_folder;
};
