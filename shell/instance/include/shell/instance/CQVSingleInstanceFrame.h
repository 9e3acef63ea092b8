#pragma once
// CQVSingleInstanceFrame: the frame base of a family program's main window.
// It answers the instance query (CQVInstanceId) for its program number from
// the moment its window exists until it is destroyed; everything else goes
// to CFrameWnd.

#include "mfc/CFrameWnd.h"
#include "shell/instance/CQVInstanceId.h"

class CQVSingleInstanceFrame : public CFrameWnd {
 public:
  explicit CQVSingleInstanceFrame(UINT nProgram) : m_instanceId(nProgram) {}
  ~CQVSingleInstanceFrame() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CQVInstanceId m_instanceId;
};
