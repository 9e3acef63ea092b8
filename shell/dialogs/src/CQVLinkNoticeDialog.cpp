/*
 * A notice whose DoModal ends with RunNotice, so the base's step of storing the "don't show"
 * choice in the registry is left out.
 */
#include "shell/dialogs/CQVLinkNoticeDialog.h"

CQVLinkNoticeDialog::CQVLinkNoticeDialog(CWnd* pParent) : CQVNoticeDialog(kTemplate, nullptr, pParent) {}

CQVLinkNoticeDialog::CQVLinkNoticeDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent)
    : CQVNoticeDialog(nIDTemplate, pSkin, pParent) {}

CQVLinkNoticeDialog::~CQVLinkNoticeDialog() = default;

INT_PTR CQVLinkNoticeDialog::DoModal() { return RunNotice(); }
