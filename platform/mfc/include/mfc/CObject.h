#pragma once
// CObject and its run-time class information: dynamic type tests, creation
// by class, and the class registry that archives use to find a class by the
// name written in the data.

#include "mfc/afxdefs.h"

class CObject;
class CArchive;

// Objects of a class marked this way load data of any older schema; the
// archive hands the stored schema to Serialize through GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serializable
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // the registry's chain

  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // Writes the schema, the name length and the name (no terminator).
  void Store(CArchive& ar) const;
  // Reads what Store writes and finds the class by name; null when the name
  // is too long, short or unknown.
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
  // The registered class of that exact name, or null.
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Adds a class to the registry during static initialisation.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;
  static CRuntimeClass* PASCAL GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;

 private:
  // Objects are not copyable unless a class says so (as MFC).
  CObject(const CObject&) = delete;
  void operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                          \
 public:                                                                     \
  static CRuntimeClass class##class_name;                                    \
  static CRuntimeClass* PASCAL GetThisClass() { return &class##class_name; } \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name)   \
  DECLARE_DYNCREATE(class_name)      \
  friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                 \
  CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name),    \
                                                 (UINT)(wSchema), pfnNew,                       \
                                                 RUNTIME_CLASS(base_class_name), nullptr};      \
  static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                           \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
  CObject* PASCAL class_name::CreateObject() { return new class_name; }   \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                          \
  CObject* PASCAL class_name::CreateObject() { return new class_name; }                 \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb) {                         \
    pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));           \
    return ar;                                                                          \
  }
