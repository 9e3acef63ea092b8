#pragma once
// A short array whose first N entries live inside it; more move it to the
// heap. The stacks of a character format, the per-line measures and an
// engine's lines, vertices and size steps hold a few entries: every walk
// copies formats at line starts and breaks, and every table cell is an
// engine with a line or two, so that with heap storage a long article of
// tables made, copied and freed tens of thousands of small arrays at each
// layout (and a fresh engine spent half its time in the allocator). The
// interface is the part of the class library's arrays the engine and its
// callers use, and what a range loop needs.

#include <memory>
#include <new>
#include <utility>

// Inline entries exist only below the size (an entry is made when it is
// added and ended when it is removed): a format holds four face strings'
// room and mostly uses one, and an engine holds several formats, so that
// making and ending every inline entry cost a fresh engine dozens of string
// constructions. Heap entries all exist; those past the size are as new.
template <class T, int N>
class QVInlineStack {
 public:
  QVInlineStack() {}
  QVInlineStack(const QVInlineStack& src) { Copy(src); }
  QVInlineStack& operator=(const QVInlineStack& src) {
    if (this != &src) Copy(src);
    return *this;
  }
  ~QVInlineStack() {
    if (OnHeap())
      delete[] m_pHeap;
    else
      for (int k = 0; k < m_nSize; ++k) m_inline[k].~T();
  }

  int GetSize() const { return m_nSize; }
  int GetUpperBound() const { return m_nSize - 1; }
  T* GetData() { return OnHeap() ? m_pHeap : m_inline; }
  const T* GetData() const { return OnHeap() ? m_pHeap : m_inline; }
  T& operator[](int i) { return GetData()[i]; }
  const T& operator[](int i) const { return GetData()[i]; }
  T& ElementAt(int i) { return GetData()[i]; }
  bool empty() const { return m_nSize == 0; }
  T* begin() { return GetData(); }
  T* end() { return GetData() + m_nSize; }
  const T* begin() const { return GetData(); }
  const T* end() const { return GetData() + m_nSize; }
  T& front() { return GetData()[0]; }
  T& back() { return GetData()[m_nSize - 1]; }
  const T& front() const { return GetData()[0]; }
  const T& back() const { return GetData()[m_nSize - 1]; }

  int Add(const T& v) {
    if (m_nSize == m_nCapacity) {
      // v may be one of this array's entries, which growing moves.
      T kept(v);
      Grow();
      Put(m_nSize, std::move(kept));
    } else {
      Put(m_nSize, v);
    }
    return m_nSize++;
  }
  // Removes n entries from i (those past the end are ignored); the storage
  // is kept.
  void RemoveAt(int i, int n = 1) {
    if (i < 0 || n <= 0 || i >= m_nSize) return;
    if (n > m_nSize - i) n = m_nSize - i;
    T* d = GetData();
    for (int k = i; k + n < m_nSize; ++k) d[k] = std::move(d[k + n]);
    for (int k = m_nSize - n; k < m_nSize; ++k) Clear(k);
    m_nSize -= n;
  }
  void RemoveAll() { RemoveAt(0, m_nSize); }
  // n entries; new ones are value-initialised.
  void SetSize(int n) {
    if (n < 0) n = 0;
    if (n < m_nSize) {
      RemoveAt(n, m_nSize - n);
      return;
    }
    while (m_nCapacity < n) Grow();
    if (!OnHeap())
      for (int k = m_nSize; k < n; ++k) ::new (static_cast<void*>(m_inline + k)) T();
    m_nSize = n;
  }
  void SetAtGrow(int i, const T& v) {
    if (i < 0) return;
    if (i >= m_nSize) {
      T kept(v);
      SetSize(i + 1);
      GetData()[i] = std::move(kept);
      return;
    }
    GetData()[i] = v;
  }
  void Copy(const QVInlineStack& src) {
    if (this == &src) return;
    while (m_nCapacity < src.m_nSize) Grow();
    const T* s = src.GetData();
    T* d = GetData();
    const int common = m_nSize < src.m_nSize ? m_nSize : src.m_nSize;
    for (int k = 0; k < common; ++k) d[k] = s[k];
    for (int k = common; k < src.m_nSize; ++k) Put(k, s[k]);
    for (int k = src.m_nSize; k < m_nSize; ++k) Clear(k);
    m_nSize = src.m_nSize;
  }

 private:
  // Entry i, not in use, takes v.
  template <class U>
  void Put(int i, U&& v) {
    if (OnHeap())
      m_pHeap[i] = std::forward<U>(v);
    else
      ::new (static_cast<void*>(m_inline + i)) T(std::forward<U>(v));
  }
  // Entry i, in use, goes out of use.
  void Clear(int i) {
    if (OnHeap())
      m_pHeap[i] = T();
    else
      m_inline[i].~T();
  }
  void Grow() {
    const int capacity = m_nCapacity * 2;
    auto heap = std::make_unique<T[]>(static_cast<size_t>(capacity));
    T* d = GetData();
    for (int k = 0; k < m_nSize; ++k) heap[k] = std::move(d[k]);
    if (OnHeap()) {
      delete[] m_pHeap;
    } else {
      for (int k = 0; k < m_nSize; ++k) m_inline[k].~T();
    }
    // The inline entries are ended: the union now holds the heap block.
    m_pHeap = heap.release();
    m_nCapacity = capacity;
  }
  // The storage moves to the heap only by growing past N, never back.
  bool OnHeap() const { return m_nCapacity > N; }

  // The heap block takes the place of the inline entries: most stacks never
  // leave them, and a pointer apart made every stack 8 bytes larger (an
  // engine and its formats hold some forty, and a long article of tables
  // has tens of thousands of engines to write and read).
  union {
    T m_inline[N];
    T* m_pHeap;
  };
  int m_nSize = 0;
  int m_nCapacity = N;
};
