// FArray and FMap: the growable array and the chained hash map that the
// script compiler's tables are built on.
//
// FMap's iteration order is part of its contract: buckets in ascending index
// order, and within a bucket from the newest entry to the oldest. Code
// generation takes tie-breaks from it, so neither the hash functions nor the
// insertion at the head of a chain may change.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

// A block of nodes in a chain of blocks.
struct FPlex {
    FPlex* pNext;

    void* data() { return this + 1; }

    // Allocates one block of `count` nodes of `size` bytes, links it at the
    // head of the chain and returns it.
    static FPlex* Create(FPlex*& head, unsigned count, unsigned size)
    {
        if (count == 0 || size == 0 || count > (UINT32_MAX - sizeof(FPlex)) / size)
            throw std::bad_alloc();
        auto* p = static_cast<FPlex*>(std::malloc(sizeof(FPlex) + size_t(count) * size));
        if (!p)
            throw std::bad_alloc();
        p->pNext = head;
        head = p;
        return p;
    }

    // Frees this block and every block after it.
    void FreeDataChain()
    {
        FPlex* p = this;
        while (p) {
            FPlex* next = p->pNext;
            std::free(p);
            p = next;
        }
    }
};

// Hash of a key. Integer keys: the key shifted right arithmetically by 4, read
// as unsigned. String keys have their own overloads (see StringKeys.h).
template <class ARG_KEY>
inline unsigned FHashKey(ARG_KEY key, bool /*caseSensitive*/)
{
    return static_cast<unsigned>(static_cast<std::int32_t>(key) >> 4);
}

template <class TYPE, class ARG_TYPE>
inline bool FCompareElements(const TYPE* a, const ARG_TYPE* b, bool /*caseSensitive*/)
{
    return *a == *b;
}

// A growable array. Appending to a full array makes room for count + 129
// elements; SetCapacity(n) makes room for n + 128.
template <class TYPE>
class FArray {
public:
    FArray() = default;
    FArray(const FArray&) = delete;
    FArray& operator=(const FArray&) = delete;
    ~FArray() { delete[] m_pData; }

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    TYPE* GetData() { return m_pData; }
    const TYPE* GetData() const { return m_pData; }

    TYPE& operator[](int i)
    {
        Check(i, m_nCount - 1);
        return m_pData[i];
    }
    const TYPE& operator[](int i) const
    {
        Check(i, m_nCount - 1);
        return m_pData[i];
    }

    // Appends and returns the new element's index.
    int Append(const TYPE& value)
    {
        if (m_nCount == m_nCapacity)
            Grow(m_nCount + 129, m_nCount);
        m_pData[m_nCount] = value;
        return m_nCount++;
    }

    // Moves the elements from `index` on up by one and stores `value` there.
    void Insert(int index, const TYPE& value)
    {
        Check(index, m_nCount);
        if (m_nCount == m_nCapacity)
            Grow(m_nCount + 129, m_nCount);
        for (int i = m_nCount; i > index; --i)
            m_pData[i] = std::move(m_pData[i - 1]);
        m_pData[index] = value;
        ++m_nCount;
    }

    // Nothing when the capacity is at least n; otherwise reallocates to
    // n + 128 elements, keeping the first min(count, n).
    void SetCapacity(int n)
    {
        if (n < 0)
            throw std::length_error("FArray capacity");
        if (m_nCapacity >= n)
            return;
        Grow(n + 128, n < m_nCount ? n : m_nCount);
    }

    void SetCount(int n)
    {
        if (n > m_nCapacity)
            SetCapacity(n);
        for (int i = n; i < m_nCount; ++i)
            m_pData[i] = TYPE();
        m_nCount = n;
    }

    void RemoveAll()
    {
        delete[] m_pData;
        m_pData = nullptr;
        m_nCount = m_nCapacity = 0;
    }

private:
    static void Check(int i, int last)
    {
        if (i < 0 || i > last)
            throw std::out_of_range("FArray index");
    }

    void Grow(long long capacity, int keep)
    {
        if (capacity > INT32_MAX)
            throw std::length_error("FArray capacity");
        TYPE* data = new TYPE[static_cast<size_t>(capacity)]();
        for (int i = 0; i < keep; ++i)
            data[i] = std::move(m_pData[i]);
        delete[] m_pData;
        m_pData = data;
        m_nCount = keep;
        m_nCapacity = static_cast<std::int32_t>(capacity);
    }

    TYPE* m_pData = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nCapacity = 0;
};

using FPOSITION = void*;

// A hash map with chained buckets (17 unless set before the first insertion)
// and entries allocated in blocks (10 per block).
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class FMap {
public:
    struct Assoc {
        Assoc* pNext;
        unsigned nHashValue;  // the bucket index
        KEY key;
        VALUE value;
    };

    explicit FMap(int blockSize = 10) : m_nBlockSize(blockSize > 0 ? blockSize : 10) {}
    FMap(const FMap&) = delete;
    FMap& operator=(const FMap&) = delete;
    ~FMap() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    unsigned GetHashTableSize() const { return m_nHashTableSize; }

    // Only before the first insertion.
    void InitHashTable(unsigned size)
    {
        if (!m_pHashTable && size > 0)
            m_nHashTableSize = size;
    }
    void SetCaseSensitive(bool caseSensitive) { m_bCaseSensitive = caseSensitive; }
    bool IsCaseSensitive() const { return m_bCaseSensitive; }

    bool Lookup(ARG_KEY key, VALUE& value) const
    {
        unsigned bucket;
        Assoc* a = GetAssocAt(key, bucket);
        if (!a)
            return false;
        value = a->value;
        return true;
    }

    VALUE& operator[](ARG_KEY key)
    {
        unsigned bucket;
        if (Assoc* a = GetAssocAt(key, bucket))
            return a->value;
        if (!m_pHashTable) {
            m_pHashTable = new Assoc*[m_nHashTableSize]();
        }
        Assoc* a = NewAssoc(key);
        a->nHashValue = bucket;
        a->pNext = m_pHashTable[bucket];
        m_pHashTable[bucket] = a;
        return a->value;
    }

    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

    // Sets `bucket` to the key's bucket; the first matching entry, or null.
    Assoc* GetAssocAt(ARG_KEY key, unsigned& bucket) const
    {
        bucket = FHashKey<ARG_KEY>(key, m_bCaseSensitive) % m_nHashTableSize;
        if (!m_pHashTable)
            return nullptr;
        for (Assoc* a = m_pHashTable[bucket]; a; a = a->pNext)
            if (FCompareElements<KEY, KEY>(&a->key, &key, m_bCaseSensitive))
                return a;
        return nullptr;
    }

    bool RemoveKey(ARG_KEY key)
    {
        if (!m_pHashTable)
            return false;
        unsigned bucket = FHashKey<ARG_KEY>(key, m_bCaseSensitive) % m_nHashTableSize;
        Assoc** link = &m_pHashTable[bucket];
        for (Assoc* a = *link; a; link = &a->pNext, a = a->pNext) {
            if (FCompareElements<KEY, KEY>(&a->key, &key, m_bCaseSensitive)) {
                *link = a->pNext;
                FreeAssoc(a);
                return true;
            }
        }
        return false;
    }

    void RemoveAll()
    {
        if (m_pHashTable) {
            for (unsigned b = 0; b < m_nHashTableSize; ++b)
                for (Assoc* a = m_pHashTable[b]; a; a = a->pNext) {
                    a->key.~KEY();
                    a->value.~VALUE();
                }
        }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nCount = 0;
        m_pFreeList = nullptr;
        if (m_pBlocks)
            m_pBlocks->FreeDataChain();
        m_pBlocks = nullptr;
    }

    // Iteration: buckets ascending, newest entry first within a bucket.
    FPOSITION GetStartPosition() const
    {
        if (m_nCount == 0 || !m_pHashTable)
            return nullptr;
        for (unsigned b = 0; b < m_nHashTableSize; ++b)
            if (m_pHashTable[b])
                return m_pHashTable[b];
        return nullptr;
    }

    void GetNextAssoc(FPOSITION& pos, KEY& key, VALUE& value) const
    {
        Assoc* a = static_cast<Assoc*>(pos);
        key = a->key;
        value = a->value;
        Assoc* next = a->pNext;
        if (!next) {
            for (unsigned b = a->nHashValue + 1; b < m_nHashTableSize; ++b)
                if ((next = m_pHashTable[b]) != nullptr)
                    break;
        }
        pos = next;
    }

private:
    Assoc* NewAssoc(ARG_KEY key)
    {
        if (!m_pFreeList) {
            FPlex* block = FPlex::Create(m_pBlocks, unsigned(m_nBlockSize), sizeof(Assoc));
            Assoc* nodes = static_cast<Assoc*>(block->data());
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                nodes[i].pNext = m_pFreeList;
                m_pFreeList = &nodes[i];
            }
        }
        Assoc* a = m_pFreeList;
        Assoc* next = a->pNext;
        ::new (static_cast<void*>(&a->key)) KEY(key);
        ::new (static_cast<void*>(&a->value)) VALUE();
        m_pFreeList = next;
        ++m_nCount;
        return a;
    }

    void FreeAssoc(Assoc* a)
    {
        a->key.~KEY();
        a->value.~VALUE();
        a->pNext = m_pFreeList;
        m_pFreeList = a;
        if (--m_nCount == 0)
            RemoveAll();
    }

    Assoc** m_pHashTable = nullptr;
    unsigned m_nHashTableSize = 17;
    int m_nCount = 0;
    Assoc* m_pFreeList = nullptr;
    FPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
    bool m_bCaseSensitive = true;
};

// String keys: unless case-sensitive the key is lower-cased first; then
// h = (h << 4) ^ (h >> 28, arithmetic) ^ unit over the UTF-16 units, in
// signed 32-bit arithmetic, read as unsigned.
unsigned FHashString(const char16_t* text, std::size_t length, bool caseSensitive);
// Equal texts: unit by unit when case-sensitive, else ignoring case.
bool FEqualStrings(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb, bool caseSensitive);

#include "mivrel/String.h"

template <>
inline unsigned FHashKey<CString>(CString key, bool caseSensitive)
{
    return FHashString(key.GetString(), std::size_t(key.GetLength()), caseSensitive);
}
template <>
inline unsigned FHashKey<const CString&>(const CString& key, bool caseSensitive)
{
    return FHashString(key.GetString(), std::size_t(key.GetLength()), caseSensitive);
}
// Case-sensitive: same length and units; otherwise CString::CompareNoCase.
template <>
inline bool FCompareElements<CString, CString>(const CString* a, const CString* b, bool caseSensitive)
{
    if (caseSensitive)
        return a->GetLength() == b->GetLength() && a->Str() == b->Str();
    return a->CompareNoCase(b->GetString()) == 0;
}
