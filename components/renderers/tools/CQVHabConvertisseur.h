#pragma once
// The unit converter (CLSID_QVHabConvertisseur): the families of units as
// tabs, the value typed in a field, the unit it is in chosen in a table,
// and the same quantity in every unit of the family beside it. The viewer
// opens it in the light viewer with a text that may preset it: a quantity
// ("37,5 °C", "5 mg") or a unit alone ("mmHg").
//
// Keyboard: digits, a decimal comma or full stop and a sign type the
// value, Backspace erases, Escape empties; Up and Down choose the unit,
// Left and Right the family. A click chooses a family or a unit.
// State text: "famille=<f>;unite=<u>;valeur=<typed value>".

#include <vector>

#include "CQVHabOutil.h"

class CQVHabConvertisseur : public CQVHabOutil {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabConvertisseur>(); }

  // What the window shows, for tests.
  int FamilyIndex() const { return m_nFamily; }
  int UnitIndex() const { return m_nUnit; }
  const CString& ValueText() const { return m_strValue; }
  // The value in unit u of the family as shown ("—" when there is none).
  CString Shown(int unit) const;

  void Paint(HDC dc, const CRect& rect) override;
  void OnClick(CPoint point) override;
  void OnKey(UINT key) override;
  void OnCharacter(char c) override;

 protected:
  CQVHabConvertisseur();
  ~CQVHabConvertisseur() override;

  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT CopyText(CString& text) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;

 private:
  void SelectFamily(int family);
  // The rows' and tabs' places as the last paint laid them out.
  std::vector<CRect> m_tabs;
  std::vector<CRect> m_rows;
  int m_nFamily = 3;  // temperatures
  int m_nUnit = 0;
  CString m_strValue = "37";
};
