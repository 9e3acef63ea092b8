#pragma once
// One stack of a character format (sizes, faces, colours...): the first few
// entries live inside the format, deeper nesting moves them to the heap.
// Every walk copies formats at line starts and breaks, and every table cell
// holds several: with their stacks on the heap, a long article of tables made
// and copied tens of thousands of small arrays at each layout. Nesting
// deeper than the inline part is rare. The interface is the part of the
// class library's arrays the walks use.

#include <memory>
#include <utility>

template <class T, int N>
class QVFormatStack {
 public:
  QVFormatStack() = default;
  QVFormatStack(const QVFormatStack& src) { Copy(src); }
  QVFormatStack& operator=(const QVFormatStack& src) {
    if (this != &src) Copy(src);
    return *this;
  }
  ~QVFormatStack() = default;

  int GetSize() const { return m_nSize; }
  T* GetData() { return m_pHeap ? m_pHeap.get() : m_inline; }
  const T* GetData() const { return m_pHeap ? m_pHeap.get() : m_inline; }
  T& operator[](int i) { return GetData()[i]; }
  const T& operator[](int i) const { return GetData()[i]; }
  T& ElementAt(int i) { return GetData()[i]; }

  int Add(const T& v) {
    if (m_nSize == m_nCapacity) Grow();
    GetData()[m_nSize] = v;
    return m_nSize++;
  }
  // Removes n entries from i (those past the end are ignored); the storage
  // is kept.
  void RemoveAt(int i, int n = 1) {
    if (i < 0 || n <= 0 || i >= m_nSize) return;
    if (n > m_nSize - i) n = m_nSize - i;
    T* d = GetData();
    for (int k = i; k + n < m_nSize; ++k) d[k] = std::move(d[k + n]);
    for (int k = m_nSize - n; k < m_nSize; ++k) d[k] = T();
    m_nSize -= n;
  }
  void RemoveAll() { RemoveAt(0, m_nSize); }
  void Copy(const QVFormatStack& src) {
    if (this == &src) return;
    while (m_nCapacity < src.m_nSize) Grow();
    const T* s = src.GetData();
    T* d = GetData();
    for (int k = 0; k < src.m_nSize; ++k) d[k] = s[k];
    for (int k = src.m_nSize; k < m_nSize; ++k) d[k] = T();
    m_nSize = src.m_nSize;
  }

 private:
  void Grow() {
    const int capacity = m_nCapacity * 2;
    auto heap = std::make_unique<T[]>(static_cast<size_t>(capacity));
    T* d = GetData();
    for (int k = 0; k < m_nSize; ++k) heap[k] = std::move(d[k]);
    if (!m_pHeap)
      for (int k = 0; k < N; ++k) m_inline[k] = T();
    m_pHeap = std::move(heap);
    m_nCapacity = capacity;
  }

  T m_inline[N]{};
  std::unique_ptr<T[]> m_pHeap;
  int m_nSize = 0;
  int m_nCapacity = N;
};
