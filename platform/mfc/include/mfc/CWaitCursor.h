#pragma once
// CWaitCursor: the hourglass while the object lives.

#include "mfc/CCmdTarget.h"

class CWaitCursor {
 public:
  CWaitCursor() { qv::mfc::do_wait_cursor(1); }
  ~CWaitCursor() { qv::mfc::do_wait_cursor(-1); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows the wait cursor again (after something changed the cursor).
  void Restore() { qv::mfc::do_wait_cursor(0); }
};
