#pragma once
// The system's XML document object (class XMLDocument) with the document,
// element and element-collection interfaces, as the installation tools use
// them to read the products' configuration files. The stand-in library
// msxml.dll reads local files only (no address with a scheme other than
// "file:"), and refuses entity declarations; see components/xmldoc/README.md.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"

// {CFC399AF-D876-11D0-9C10-00C04FC99C8E}
QV_DEFINE_GUID(CLSID_XMLDocument, 0xCFC399AF, 0xD876, 0x11D0, 0x9C, 0x10, 0x00, 0xC0, 0x4F, 0xC9, 0x9C, 0x8E);
// {F52E2B61-18A1-11D1-B105-00805F49916B}
QV_DEFINE_GUID(IID_IXMLDocument, 0xF52E2B61, 0x18A1, 0x11D1, 0xB1, 0x05, 0x00, 0x80, 0x5F, 0x49, 0x91, 0x6B);
// {3F7F31AC-E15F-11D0-9C25-00C04FC99C8E}
QV_DEFINE_GUID(IID_IXMLElement, 0x3F7F31AC, 0xE15F, 0x11D0, 0x9C, 0x25, 0x00, 0xC0, 0x4F, 0xC9, 0x9C, 0x8E);
// {65725580-9B5D-11D0-9BFE-00C04FC99C8E}
QV_DEFINE_GUID(IID_IXMLElementCollection, 0x65725580, 0x9B5D, 0x11D0, 0x9B, 0xFE, 0x00, 0xC0, 0x4F, 0xC9, 0x9C,
               0x8E);

typedef enum tagXMLELEM_TYPE {
  XMLELEMTYPE_ELEMENT = 0,
  XMLELEMTYPE_TEXT,
  XMLELEMTYPE_COMMENT,
  XMLELEMTYPE_DOCUMENT,
  XMLELEMTYPE_DTD,
  XMLELEMTYPE_PI,
  XMLELEMTYPE_OTHER
} XMLELEM_TYPE;

#ifndef READYSTATE_COMPLETE
#define READYSTATE_UNINITIALIZED 0
#define READYSTATE_LOADING 1
#define READYSTATE_LOADED 2
#define READYSTATE_INTERACTIVE 3
#define READYSTATE_COMPLETE 4
#endif

struct IXMLElement;

// Child elements of an element, in document order.
struct IXMLElementCollection : public IDispatch {
  virtual HRESULT put_length(LONG v) = 0;  // read-only: E_FAIL
  virtual HRESULT get_length(LONG* p) = 0;
  virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;  // an IEnumVARIANT of VT_DISPATCH elements
  // var1: an index (VT_I4/VT_I2) or a tag name (VT_BSTR, then var2 the index
  // among those of that name, 0 when empty).
  virtual HRESULT item(VARIANT var1, VARIANT var2, IDispatch** ppDisp) = 0;

 protected:
  ~IXMLElementCollection() = default;
};

struct IXMLDocument : public IDispatch {
  virtual HRESULT get_root(IXMLElement** p) = 0;  // S_FALSE and null when nothing loaded
  virtual HRESULT get_fileSize(BSTR* p) = 0;
  virtual HRESULT get_fileModifiedDate(BSTR* p) = 0;
  virtual HRESULT get_fileUpdatedDate(BSTR* p) = 0;
  virtual HRESULT get_URL(BSTR* p) = 0;
  // Loads the file at once; readyState is READYSTATE_COMPLETE afterwards,
  // with or without a root. A malformed file: E_FAIL (no root).
  virtual HRESULT put_URL(BSTR p) = 0;
  virtual HRESULT get_mimeType(BSTR* p) = 0;
  virtual HRESULT get_readyState(LONG* pl) = 0;
  virtual HRESULT get_charset(BSTR* p) = 0;
  virtual HRESULT put_charset(BSTR p) = 0;
  virtual HRESULT get_version(BSTR* p) = 0;
  virtual HRESULT get_doctype(BSTR* p) = 0;
  virtual HRESULT get_dtdURL(BSTR* p) = 0;
  virtual HRESULT createElement(VARIANT vType, VARIANT var1, IXMLElement** ppElem) = 0;  // E_NOTIMPL

 protected:
  ~IXMLDocument() = default;
};

struct IXMLElement : public IDispatch {
  virtual HRESULT get_tagName(BSTR* p) = 0;
  virtual HRESULT put_tagName(BSTR p) = 0;  // the tree is read-only: E_NOTIMPL
  virtual HRESULT get_parent(IXMLElement** ppParent) = 0;
  virtual HRESULT setAttribute(BSTR strPropertyName, VARIANT PropertyValue) = 0;  // E_NOTIMPL
  // VT_BSTR, or VT_NULL and S_FALSE when the attribute is missing.
  virtual HRESULT getAttribute(BSTR strPropertyName, VARIANT* PropertyValue) = 0;
  virtual HRESULT removeAttribute(BSTR strPropertyName) = 0;  // E_NOTIMPL
  virtual HRESULT get_children(IXMLElementCollection** pp) = 0;
  virtual HRESULT get_type(LONG* plType) = 0;
  virtual HRESULT get_text(BSTR* p) = 0;
  virtual HRESULT put_text(BSTR p) = 0;  // E_NOTIMPL
  virtual HRESULT addChild(IXMLElement* pChildElem, LONG lIndex, LONG lReserved) = 0;  // E_NOTIMPL
  virtual HRESULT removeChild(IXMLElement* pChildElem) = 0;                           // E_NOTIMPL

 protected:
  ~IXMLElement() = default;
};
