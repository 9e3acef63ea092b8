#pragma once
// One skin: a folder that holds the bitmaps of the interface and the profile
// file "color.txt" with a description, a font and the 48 colours of the
// window roles. Every skinned window asks the skin in use where its bitmaps
// are (GetFolder), which colour a role has (GetColor) and which font the
// skin proposes (GetFont).
//
// color.txt:
//   [Title] Description=free text
//   [Font]  SKIN_WORLD_FONT=face,points,weight
//   [Color] SKIN_BORDER1_COLOR=red,green,blue ... SKIN_TEXT_TITLE_HAB_COLOR
// The colour keys in index order are in CQVSkin::s_colorKeys.

#include "base/windef.h"
#include "mfc/CArray.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"

// How many colours a skin has; GetColor answers 0 outside 0 to count - 1.
#define QV_SKIN_COLOR_COUNT 48

// The colour indexes of GetColor and SetColor: the [Color] keys of
// color.txt, in order (their names are CQVSkin::s_colorKeys).
enum QVSkinColor : int {
  SKIN_BORDER1_COLOR,
  SKIN_BORDER2_COLOR,
  SKIN_BORDER3_COLOR,
  SKIN_BORDER4_COLOR,
  SKIN_BORDER5_COLOR,
  SKIN_BORDER6_COLOR,
  SKIN_BORDER7_COLOR,
  SKIN_BKG_CAPTION_COLOR,
  SKIN_DISABLE_BKG_CAPTION_COLOR,
  SKIN_TEXT_CAPTION_COLOR,
  SKIN_DISABLE_TEXT_CAPTION_COLOR,
  SKIN_BKG_MENU_COLOR,
  SKIN_TEXT_MENU_COLOR,
  SKIN_DISABLE_TEXT_MENU_COLOR,
  SKIN_SELECTED_TEXT_MENU_COLOR,
  SKIN_SELECTED_BKG_MENU_COLOR,
  SKIN_LINE1_MENU_COLOR,
  SKIN_LINE2_MENU_COLOR,
  SKIN_BKG_TOOLBAR_COLOR,
  SKIN_BKG_SCROLL_COLOR,
  SKIN_TEXT_TAB_COLOR,
  SKIN_SELECTED_TEXT_TAB_COLOR,
  SKIN_DISABLE_TEXT_TAB_COLOR,
  SKIN_LINE_TAB_COLOR,
  SKIN_BKG_TAB_COLOR,
  SKIN_SELECTED_BKG_TAB_COLOR,
  SKIN_TEXT_TITLE_CONTROL_COLOR,
  SKIN_DISABLE_TEXT_TITLE_CONTROL_COLOR,
  SKIN_TEXT_CONTROL_COLOR,
  SKIN_SELECTED_TEXT_CONTROL_COLOR,
  SKIN_DISABLE_TEXT_CONTROL_COLOR,
  SKIN_LINE_CONTROL_COLOR,
  SKIN_BKG_CONTROL_COLOR,
  SKIN_SELECTED_BKG_CONTROL_COLOR,
  SKIN_BKG_SEARCH_COLOR,
  SKIN_BKG_TITLE_COLOR,
  SKIN_TEXT_TITLE_COLOR,
  SKIN_WORLD_TITLE_COLOR,
  SKIN_TEXT_HAB_COLOR,
  SKIN_SELECTED_TEXT_HAB_COLOR,
  SKIN_DISABLE_TEXT_HAB_COLOR,
  SKIN_LINE_HAB_COLOR,
  SKIN_BKG_HAB_COLOR,
  SKIN_SELECTED_BKG_HAB_COLOR,
  SKIN_BKG_DIALOG_COLOR,
  SKIN_BTN_3D_COLOR,
  SKIN_BKG_MEDIA_HAB_COLOR,
  SKIN_TEXT_TITLE_HAB_COLOR,
};
static_assert(SKIN_TEXT_TITLE_HAB_COLOR + 1 == QV_SKIN_COLOR_COUNT);

class CQVSkin : public CObject {
 public:
  // Loads the skin the registry names (GetDefaultFolder).
  CQVSkin();
  // Loads that folder.
  explicit CQVSkin(const CString& folder);
  CQVSkin(const CQVSkin& other);
  CQVSkin& operator=(const CQVSkin& other);
  ~CQVSkin() override;

  // Takes the folder (an empty one: the default folder) and, when it holds a
  // color.txt, the description, font and colours read from it; without one
  // they keep the values they had.
  void Load(const CString& folder);

  // The folder of the skin chosen in the registry: GUI_PATH of the product
  // key + "skins\" + SKIN of its options key ("défaut" when unset), with no
  // trailing "\". Without GUI_PATH the skins live in "c:\skins\".
  static CString GetDefaultFolder();

  // The last component of the folder Load was given ("" when it ended with
  // "\").
  CString GetName() const { return m_strName; }
  CString GetDescription() const { return m_strDescription; }
  // The skin folder, ending with "\" once loaded.
  CString GetFolder() const { return m_strFolder; }
  // Face, height (a negative pixel height once color.txt was read, else
  // points) and weight.
  void GetFont(CString& face, int& height, int& weight) const;

  // The colour of a role; 0 (black) for an index outside 0 to 47.
  COLORREF GetColor(int index) const;
  // An index outside 0 to 47 is ignored.
  void SetColor(int index, COLORREF colour);

  // Draws the frame of a skinned window in rect (coordinates of hdc, a
  // window DC): rings of one pixel from the outside in, BORDER1 top and left
  // with BORDER3 bottom and right, BORDER2 with BORDER4, then rings - 2 of
  // BORDER5 all round. Returns rect deflated past the rings.
  RECT DrawFrame(HDC hdc, RECT rect, int rings) const;

  // The [Color] keys of color.txt, in index order.
  static const char* const s_colorKeys[QV_SKIN_COLOR_COUNT];

 protected:
  void SetDescription(const CString& description) { m_strDescription = description; }
  void SetFolder(const CString& folder) { m_strFolder = folder; }
  // [Font] SKIN_WORLD_FONT: "face,points,weight"; fields the value lacks
  // keep their previous value, and points become a negative pixel height
  // for the screen.
  void ReadFont(const CString& file);
  // [Color] key: "red,green,blue" (missing components are 255) into index.
  void ReadColor(const CString& file, LPCSTR key, int index);

 private:
  void CopyFrom(const CQVSkin& other);

  CString m_strName;
  CString m_strDescription;
  CString m_strFolder;
  CString m_strFace;
  int m_nHeight = 10;
  int m_nWeight = 400;  // FW_NORMAL
  CArray<COLORREF, COLORREF> m_colors;
};
