/*
 * Supplies a plain fallback main frame and the slot holding the factory that start-up calls; an
 * empty slot yields the bare frame's own Make.
 */
#include "app/CQVBareFrame.h"

#include <cstdio>

#include "mfc/CDC.h"

namespace {
QVMainFrameFactory g_factory = nullptr;
}  // namespace

QVMainFrameFactory QVSetMainFrameFactory(QVMainFrameFactory factory) {
  // Taken through the getter, so the returned value is callable even when no factory was set
  // before.
  QVMainFrameFactory previous = QVGetMainFrameFactory();
  g_factory = factory;
  return previous;
}

QVMainFrameFactory QVGetMainFrameFactory() { return g_factory ? g_factory : &CQVBareFrame::Make; }

IQVAppFrame* CQVBareFrame::Make() { return new CQVBareFrame; }

void CQVBareFrame::ParseCommandLine(const CString& commandLine) {
  if (commandLine.IsEmpty()) return;
  std::fprintf(stderr, "QVExplorerVorna2: the command line \"%s\" is not handled: this frame opens no document\n",
               static_cast<LPCSTR>(commandLine));
}

BOOL CQVBareFrame::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, m_skin.GetColor(QV_BARE_FRAME_COLOR));
  return TRUE;
}
