#pragma once
// The common part of the renderer stand-ins: IQVHabilleur and
// IQVHabilleur2 with what every renderer keeps (the element, the sound
// manager, the viewer's automation object, the registry key and its data
// folder, the title, the state, the skin folder) and its child window. A
// renderer derives from it, makes its window and answers the hooks below.
//
//   class CQVHabImage : public CQVHabilleur {
//    public:
//     static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabImage>(); }
//     ...
//   };

#include <memory>
#include <span>

#include "QVItemData.h"
#include "com/comptr.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
#include "renderers/QVRendererClasses.h"

class CWnd;
class CQVSkin;

class CQVHabilleur : public qv::com::DispatchImpl<CQVHabilleur, IQVHabilleur>, public IQVHabilleur2 {
 public:
  // The interface table of a renderer class T.
  template <class T>
  static std::span<const qv::com::InterfaceEntry> InterfacesOf() {
    static constexpr qv::com::InterfaceEntry table[] = {
        qv::com::Interface<T, IQVHabilleur>(IID_IQVHabilleur),
        qv::com::Interface<T, IDispatch>(IID_IDispatch),
        qv::com::Interface<T, IQVHabilleur2>(IID_IQVHabilleur2)};
    return table;
  }
  // Empty: the interfaces are reached through their slots only.
  static std::span<const qv::com::DispatchEntry> DispatchTable() { return {}; }

  // Fails while the setting QVRENDERERS_FAIL_SETTING is on.
  HRESULT FinalConstruct();

  // ---- IQVHabilleur ----
  HRESULT SetItemDescription(IQVItemDescription* item) override;
  HRESULT SetSoundManager(IQVSoundManager* manager) override;
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT SetRegistryKey(BSTR key) override;
  HRESULT CreateWindowAtl(LONG place, HWND parent, SHORT x, SHORT y, SHORT width, SHORT height) override;
  HRESULT ResizeWindow(SHORT* x, SHORT* y, SHORT* width, SHORT* height) override;
  HRESULT UpdateLayout() override;
  HRESULT LoadDocument(BSTR text) override;
  HRESULT SetBrowser(IQVViewerAutomation* browser) override;
  HRESULT SetTitle(BSTR title) override;
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT SetContentServer(IQVContentServer* server) override;
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT GetCopyText(BSTR* text) override;
  HRESULT GetPreferredSize(LONG* width, LONG* height) override;
  HRESULT DrawPage(HDC dc, LONG page, LONG width, LONG height) override;
  HRESULT GetPageCount(LONG width, LONG height, LONG* count) override;
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT RefreshOptions() override;

  // ---- IQVHabilleur2 ----
  HRESULT SetState(BSTR state) override;
  HRESULT GetState(BSTR* state) override;
  HRESULT SetItemId(LONG idl) override;
  HRESULT SetSkinFolder(BSTR folder) override;
  HRESULT GetResourceNeeds(LONG* kind, LONG* percent) override;

  // ---- What the renderer's window and tests read ----
  const QVItemData& Item() const { return m_item; }
  CWnd* Window() const { return m_pWnd; }
  LONG Place() const { return m_nPlace; }
  LONG ItemId() const { return m_nItemId; }
  const CString& Title() const { return m_strTitle; }
  IQVViewerAutomation* Browser() const { return m_browser.get(); }
  IQVSoundManager* SoundManager() const { return m_sound.get(); }
  // The data folder of the registry key (DATA_PATH), ending with "\".
  const CString& DataFolder() const { return m_strDataFolder; }
  // A path relative to the data folder made whole.
  CString MediaFile(const CString& relative) const;
  // The content server handed over, else the process's server (null when
  // it cannot be created).
  IQVContentServer* ContentServer();
  // The skin of the folder last given (null before).
  CQVSkin* Skin() const { return m_skin.get(); }
  // Hands a legend to the viewer: in the central view as (target, legend)
  // for the document map, in a popup as "popup|" + legend for its band.
  void SendLegend(const CString& target, const CString& legend);

 protected:
  CQVHabilleur() = default;
  virtual ~CQVHabilleur();

  // ---- Hooks ----
  // Constructs the window object (not its window); it is created as a child
  // of the host's window with WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
  virtual CWnd* NewWindow() = 0;
  virtual void OnWindowCreated() {}
  // The element (or the document text) changed.
  virtual void OnItemChanged() {}
  // LoadDocument: null comes as an empty text with isNull set.
  virtual HRESULT OnLoadDocument(const CString& text, BOOL isNull);
  // The window got a new size (also after UpdateLayout).
  virtual void OnLayout() {}
  virtual void PreferredSize(LONG& width, LONG& height);
  virtual HRESULT PageCount(LONG width, LONG height, LONG& count) = 0;
  virtual HRESULT DrawOnePage(HDC dc, LONG page, LONG width, LONG height) = 0;
  virtual HRESULT CopyText(CString& text) = 0;
  // The state text kept with history; SetState hands it back.
  virtual CString SaveState() { return m_strState; }
  virtual HRESULT RestoreState(const CString& state);
  virtual void OnOptionsChanged() {}
  virtual void OnSkinChanged() {}

  QVItemData m_item;
  CString m_strState;

 private:
  qv::com::ComPtr<IQVItemDescription> m_itemDescription;
  qv::com::ComPtr<IQVSoundManager> m_sound;
  qv::com::ComPtr<IQVViewerAutomation> m_browser;
  qv::com::ComPtr<IQVContentServer> m_server;
  CWnd* m_pWnd = nullptr;  // owned
  // Shared by the renderers of the process that show the same skin folder.
  std::shared_ptr<CQVSkin> m_skin;
  CString m_strKey;
  CString m_strDataFolder;
  CString m_strTitle;
  CString m_strSkinFolder;
  LONG m_nPlace = 0;
  LONG m_nItemId = 0;
};
