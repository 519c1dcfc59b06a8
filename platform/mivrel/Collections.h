// The class library's collections: CArray, CList and CMap templates and the
// named collections built on them (CObList, CPtrList, CStringList, CObArray,
// CPtrArray, CStringArray, CDWordArray, CUIntArray, CWordArray, CByteArray,
// CMapStringToPtr, CMapStringToString, CMapStringToOb, CMapPtrToPtr), with
// typed pointer wrappers CTypedPtrArray and CTypedPtrList.
//
// Lists and maps are walked with a POSITION (null at the end); a POSITION
// stays valid until its element is removed. Collections of pointers never own
// what they point to. Maps walk their entries bucket by bucket, newest first
// within a bucket, so an unchanged map always walks in the same order.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "mivrel/Object.h"
#include "mivrel/String.h"

// Stores elements in three ways: an array over a std::vector, a doubly linked list of separately
// allocated nodes, and a hash map with chained entries. A POSITION is the address of a list node
// or map entry cast to a pointer to this tag type, so stepping through a collection needs no
// iterator object. A walk gets a start position, then passes it to the stepping method, which
// hands out the current element and moves the position on. The named collections fix the element
// types, and the typed wrappers at the end cast on the way in and out of those untyped stores.
struct MivrelPositionTag;
using POSITION = MivrelPositionTag*;

// ---------------------------------------------------------------------------
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;

    // Sizes and indexes are signed ints, so loops may count down past 0 and an empty array can
    // answer -1 as its upper bound.
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    // growBy is accepted for compatibility; growth is the vector's.
    void SetSize(int newSize, int /*growBy*/ = -1) { m_data.resize(newSize < 0 ? 0 : newSize); }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // Clearing destroys the elements but leaves the vector's capacity, so refilling need not
    // allocate; FreeExtra asks for that memory back.
    void RemoveAll() { m_data.clear(); }

    // The range check is an assert and vanishes when NDEBUG is defined, so the caller must keep 0
    // <= index < GetSize(). SetAt does not grow the array; SetAtGrow does.
    const TYPE& GetAt(int index) const { assert(InRange(index)); return m_data[index]; }
    TYPE& GetAt(int index) { assert(InRange(index)); return m_data[index]; }
    void SetAt(int index, ARG_TYPE element) { assert(InRange(index)); m_data[index] = element; }
    TYPE& ElementAt(int index) { assert(InRange(index)); return m_data[index]; }
    const TYPE& ElementAt(int index) const { assert(InRange(index)); return m_data[index]; }
    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return GetAt(index); }
    // The pointer holds only until the vector reallocates, for example in Add, InsertAt or
    // SetSize. For an empty array it must not be dereferenced.
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    void SetAtGrow(int index, ARG_TYPE element)
    {
        if (index < 0)
            return;
        // Slots between the old end and the index get value-initialized elements (null for
        // pointers, 0 for numbers). With 2 elements, index 5 resizes to 6: slots 2 to 4 are filled
        // in and slot 5 then takes the element.
        if (index >= GetSize())
            m_data.resize(index + 1);
        m_data[index] = element;
    }
    int Add(ARG_TYPE element)
    {
        m_data.push_back(element);
        // The new element's index, which is the size before the call.
        return GetSize() - 1;
    }
    int Append(const CArray& other)
    {
        // Taken before the insertion: it is the index where the appended run begins. When the
        // other array is empty it equals GetSize(), so it names no element.
        int first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }
    void Copy(const CArray& other) { m_data = other.m_data; }
    // Index past the end grows the array.
    void InsertAt(int index, ARG_TYPE element, int count = 1)
    {
        if (index < 0 || count <= 0)
            return;
        // Only the gap before the index is filled here, since the insertion adds its own slots.
        // With 3 elements, index 5 and count 2, the array becomes 5 long and then 7, with
        // value-initialized elements in slots 3 and 4.
        if (index > GetSize())
            m_data.resize(index);
        m_data.insert(m_data.begin() + index, count, element);
    }
    void InsertAt(int start, const CArray* other)
    {
        if (start < 0 || !other)
            return;
        if (start > GetSize())
            m_data.resize(start);
        // The source is copied first because it may be this same array: inserting into a vector
        // from its own iterators is not allowed. The copy comes after the resize, so an array
        // inserted into itself past its end brings the filled gap along.
        std::vector<TYPE> copy = other->m_data;
        m_data.insert(m_data.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count <= 0 || index >= GetSize())
            return;
        // One past the last element to remove, cut off at the end of the array. With 5 elements,
        // index 3 and count 10 give last = 5, so elements 3 and 4 go.
        int last = index + count > GetSize() ? GetSize() : index + count;
// GCC 12 reports a false out-of-bounds copy in vector::erase once this is
// inlined into a caller that knows the array's capacity but not its size.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
        m_data.erase(m_data.begin() + index, m_data.begin() + last);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }

    // These make range-based for work. They are the vector's iterators, so adding or removing
    // elements during such a loop can invalidate them.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    // Serves the asserts in the accessors; the growing and removing methods test their arguments
    // themselves and return quietly on a negative index.
    bool InRange(int index) const { return index >= 0 && index < GetSize(); }

    std::vector<TYPE> m_data;
};

// A forward declaration is enough, as Serialize takes the archive by reference.
class CArchive;

class CObArray : public CArray<CObject*, CObject*>
{
    DECLARE_SERIAL(CObArray)
public:
    // Count, then each element as an object.
    void Serialize(CArchive& ar) override;
};

class CPtrArray : public CArray<void*, void*> {};

class CStringArray : public CArray<CString, const CString&>
{
    DECLARE_SERIAL(CStringArray)
public:
    // Count, then each text.
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArray<uint32_t, uint32_t> {};
class CUIntArray : public CArray<unsigned, unsigned> {};
class CWordArray : public CArray<uint16_t, uint16_t> {};
class CByteArray : public CArray<uint8_t, uint8_t> {};

// ---------------------------------------------------------------------------
// CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject
{
    // Each node is its own allocation and never moves, which is why a POSITION survives insertions
    // and the removal of other elements. The first node has a null prev and the last a null next.
    struct Node
    {
        Node* next;
        Node* prev;
        TYPE data;
    };
    // N and P only recast the address, and null stays null. Nothing checks that a position belongs
    // to this list, or to a list at all.
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

public:
    CList() = default;
    // The block size is accepted for compatibility.
    explicit CList(int /*blockSize*/) {}
    // Builds new nodes, because both destructors delete the nodes they reach. For a list of
    // pointers only the pointers are copied, so both lists refer to the same objects.
    CList(const CList& other) { AddTail(&other); }
    CList& operator=(const CList& other)
    {
        // Without this test, assigning a list to itself would empty it before it was copied.
        if (this != &other) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { assert(m_head); return m_head->data; }
    const TYPE& GetHead() const { assert(m_head); return m_head->data; }
    TYPE& GetTail() { assert(m_tail); return m_tail->data; }
    const TYPE& GetTail() const { assert(m_tail); return m_tail->data; }

    TYPE RemoveHead()
    {
        assert(m_head);
        // The value is copied out first because Unlink deletes the node that holds it. The list
        // must not be empty.
        TYPE value = m_head->data;
        Unlink(m_head);
        return value;
    }
    TYPE RemoveTail()
    {
        assert(m_tail);
        TYPE value = m_tail->data;
        Unlink(m_tail);
        return value;
    }
    // Passes the head as the position; in an empty list that is null, which InsertBefore handles
    // as well.
    POSITION AddHead(ARG_TYPE element) { return InsertBefore(P(m_head), element); }
    POSITION AddTail(ARG_TYPE element) { return InsertAfter(P(m_tail), element); }
    void AddHead(const CList* other)
    {
        if (!other)
            return;
        // Copying the values first lets a list be added to itself; following the live links while
        // adding nodes could chase the new ones.
        std::vector<TYPE> copy;
        for (Node* n = other->m_head; n; n = n->next)
            copy.push_back(n->data);
        // Goes backwards because each step puts its element in front. Adding [A, B] to [C] inserts
        // B, then A, giving [A, B, C].
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(const CList* other)
    {
        if (!other)
            return;
        // The copy fixes the end of the run: when a list is added to itself, the loop would
        // otherwise keep meeting the nodes it has just appended.
        std::vector<TYPE> copy;
        for (Node* n = other->m_head; n; n = n->next)
            copy.push_back(n->data);
        for (auto& v : copy)
            AddTail(v);
    }
    void RemoveAll()
    {
        Node* n = m_head;
        while (n) {
            // Read before the delete, since the link lives in the node being freed.
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return P(m_head); }
    POSITION GetTailPosition() const { return P(m_tail); }
    // Moves the position on before returning the element it stood on, so the caller may remove
    // that element and continue, provided it saved the position beforehand. The position must not
    // be null: test it before each call.
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = N(pos);
        pos = P(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = N(pos);
        pos = P(n->next);
        return n->data;
    }
    // The mirror of GetNext: start from GetTailPosition, and the position becomes null after the
    // head.
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = N(pos);
        pos = P(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = N(pos);
        pos = P(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return N(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return N(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE element) { N(pos)->data = element; }
    // The position is dead after this call, so a walk must step past it first.
    void RemoveAt(POSITION pos) { Unlink(N(pos)); }

    // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, ARG_TYPE element)
    {
        Node* at = N(pos);
        if (!at)
            at = m_head;
        // The new node gets both links before its neighbours are changed. In an empty list both
        // are null, and the two tests below then make it head and tail at once.
        Node* n = new Node{at, at ? at->prev : nullptr, element};
        if (n->prev)
            n->prev->next = n;
        else
            m_head = n;
        if (at)
            at->prev = n;
        else
            m_tail = n;
        ++m_count;
        return P(n);
    }
    // Mirrors InsertBefore with the directions swapped; in an empty list the new node likewise
    // becomes both head and tail.
    POSITION InsertAfter(POSITION pos, ARG_TYPE element)
    {
        Node* at = N(pos);
        if (!at)
            at = m_tail;
        Node* n = new Node{at ? at->next : nullptr, at, element};
        if (n->next)
            n->next->prev = n;
        else
            m_tail = n;
        if (at)
            at->next = n;
        else
            m_head = n;
        ++m_count;
        return P(n);
    }

    // The first element equal to `value` after `startAfter` (null: from the head).
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        // The starting element itself is skipped, so passing each result back in finds every
        // duplicate in turn.
        for (Node* n = startAfter ? N(startAfter)->next : m_head; n; n = n->next) {
            if (n->data == value)
                return P(n);
        }
        return nullptr;
    }
    POSITION FindIndex(int index) const
    {
        // Index 0 is the head. An index out of range gives null, and a valid one costs a walk of
        // that many links.
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return P(n);
    }

private:
    // The one place where a single node is taken out. A missing neighbour means the node was at
    // that end, so the head or tail moves instead; removing the only node sets both to null. The
    // node must belong to this list, as the head, tail and count changed are this list's.
    void Unlink(Node* n)
    {
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        delete n;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

class CObList : public CList<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    CObList() = default;
    explicit CObList(int blockSize) : CList(blockSize) {}
    // Count, then each element as an object.
    void Serialize(CArchive& ar) override;
};

class CPtrList : public CList<void*, void*>
{
public:
    CPtrList() = default;
    explicit CPtrList(int blockSize) : CList(blockSize) {}
};

class CStringList : public CList<CString, const CString&>
{
public:
    CStringList() = default;
    explicit CStringList(int blockSize) : CList(blockSize) {}
};

// ---------------------------------------------------------------------------
// CMap

namespace mivrel {

// Multiplies by 33 and adds each code unit, wrapping at 32 bits. For "AB": 65, then 65 * 33 + 66 =
// 2211, which is bucket 1 of 17. An empty text hashes to 0.
inline unsigned HashKey(const CString& key)
{
    unsigned h = 0;
    for (char16_t c : key.View())
        h = (h << 5) + h + c;
    return h;
}
// Hashes the address, not what it points to. The low four bits are dropped, so 0x1000 and 0x1008
// both give 0x100; the map still tells them apart by comparing keys.
inline unsigned HashKey(const void* key)
{
    auto v = reinterpret_cast<uintptr_t>(key);
    return static_cast<unsigned>(v >> 4) ^ static_cast<unsigned>(v >> 36);
}
template <class K>
    requires std::is_integral_v<K> || std::is_enum_v<K>
unsigned HashKey(K key)
{
    // Widening first lets one formula fold keys of up to 64 bits. A negative key is sign-extended:
    // an int of -1 becomes all ones, and its two halves cancel to 0.
    auto v = static_cast<unsigned long long>(key);
    return static_cast<unsigned>(v) ^ static_cast<unsigned>(v >> 32);
}

} // namespace mivrel

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject
{
    // The full hash is kept beside the key, so changing the bucket count or stepping to the next
    // bucket needs no rehash of the key.
    struct Assoc
    {
        Assoc* next;
        unsigned hash;
        KEY key;
        VALUE value;
    };
    static Assoc* A(POSITION p) { return reinterpret_cast<Assoc*>(p); }
    static POSITION P(Assoc* a) { return reinterpret_cast<POSITION>(a); }

public:
    static constexpr unsigned kDefaultHashSize = 17;

    CMap() = default;
    // The block size is accepted for compatibility.
    explicit CMap(int /*blockSize*/) {}
    CMap(const CMap& other) { CopyFrom(other); }
    CMap& operator=(const CMap& other)
    {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // Before the buckets are allocated this is the count they will get.
    unsigned GetHashTableSize() const { return m_buckets.empty() ? m_hashSize : static_cast<unsigned>(m_buckets.size()); }

    // Sets the bucket count; entries are kept.
    void InitHashTable(unsigned hashSize, bool allocNow = true)
    {
        if (hashSize == 0)
            hashSize = kDefaultHashSize;
        std::vector<Assoc*> old;
        // Takes the old chains out so the bucket vector can be rebuilt; the entries themselves are
        // relinked, not copied, so positions and references to values stay good.
        old.swap(m_buckets);
        m_hashSize = hashSize;
        // Existing buckets force the allocation even when allocNow is false, as their entries need
        // somewhere to go. Otherwise the table stays empty until the first insertion.
        if (allocNow || !old.empty())
            m_buckets.assign(hashSize, nullptr);
        // Re-enter oldest first so that each bucket stays newest first.
        for (Assoc* head : old) {
            std::vector<Assoc*> chain;
            for (Assoc* a = head; a; a = a->next)
                chain.push_back(a);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                Assoc* a = *it;
                // The stored hash picks the new bucket: hash 40 sits in bucket 6 of 17 and moves
                // to bucket 7 of 11.
                unsigned b = a->hash % m_hashSize;
                a->next = m_buckets[b];
                m_buckets[b] = a;
            }
        }
    }

    bool Lookup(ARG_KEY key, VALUE& value) const
    {
        // A missing key leaves the caller's value as it was and adds nothing, unlike operator[].
        if (Assoc* a = Find(key)) {
            value = a->value;
            return true;
        }
        return false;
    }
    // The value for `key`, entered with a default value when missing.
    VALUE& operator[](ARG_KEY key)
    {
        // Searching first keeps keys unique. The reference returned stays good until the entry is
        // removed, as entries do not move.
        if (Assoc* a = Find(key))
            return a->value;
        if (m_buckets.empty())
            m_buckets.assign(m_hashSize, nullptr);
        unsigned h = mivrel::HashKey(key);
        unsigned b = h % m_hashSize;
        // Linked in front of the bucket's chain, which gives the newest-first order.
        Assoc* a = new Assoc{m_buckets[b], h, KEY(key), VALUE()};
        m_buckets[b] = a;
        ++m_count;
        return a->value;
    }
    // Replaces the value of an existing key without changing its place in the walk; a new key is
    // entered with a default value and then assigned.
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    bool RemoveKey(ARG_KEY key)
    {
        // With no buckets there is nothing to index below.
        if (m_buckets.empty())
            return false;
        unsigned h = mivrel::HashKey(key);
        Assoc** link = &m_buckets[h % m_hashSize];
        // link is the address of the pointer that leads to a, either the bucket head or the
        // previous entry's next, so one assignment unlinks in both cases. It must be updated
        // before a moves on.
        for (Assoc* a = *link; a; link = &a->next, a = a->next) {
            if (a->hash == h && a->key == key) {
                *link = a->next;
                delete a;
                --m_count;
                return true;
            }
        }
        return false;
    }
    void RemoveAll()
    {
        for (Assoc*& head : m_buckets) {
            Assoc* a = head;
            while (a) {
                Assoc* next = a->next;
                delete a;
                a = next;
            }
            // The bucket vector keeps its size for later insertions, so its heads must not be left
            // pointing at deleted entries.
            head = nullptr;
        }
        m_count = 0;
    }

    POSITION GetStartPosition() const { return P(FirstFrom(0)); }
    // Copies the current entry out, then moves the position on. The position must not be null. The
    // entry just returned may be removed by key before the next call, since the position has
    // already left it.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        Assoc* a = A(pos);
        key = a->key;
        value = a->value;
        // At the end of a chain the search resumes in the following bucket: hash 40 of 17 lies in
        // bucket 6, so it looks from 7. After the last bucket FirstFrom gives null.
        pos = P(a->next ? a->next : FirstFrom(a->hash % m_hashSize + 1));
    }

private:
    Assoc* Find(ARG_KEY key) const
    {
        if (m_buckets.empty())
            return nullptr;
        unsigned h = mivrel::HashKey(key);
        for (Assoc* a = m_buckets[h % m_hashSize]; a; a = a->next) {
            // Comparing hashes first spares most of the key comparisons; the keys must still be
            // compared, as different keys can share a hash.
            if (a->hash == h && a->key == key)
                return a;
        }
        return nullptr;
    }
    Assoc* FirstFrom(size_t bucket) const
    {
        for (size_t b = bucket; b < m_buckets.size(); ++b) {
            if (m_buckets[b])
                return m_buckets[b];
        }
        return nullptr;
    }
    // Expects this map to be empty: the copy constructor starts that way and the assignment calls
    // RemoveAll first. Entries already present would be kept and mixed in.
    void CopyFrom(const CMap& other)
    {
        InitHashTable(other.GetHashTableSize());
        // Same bucket count and insertion oldest first keeps the walk order.
        for (Assoc* head : other.m_buckets) {
            std::vector<Assoc*> chain;
            for (Assoc* a = head; a; a = a->next)
                chain.push_back(a);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                (*this)[(*it)->key] = (*it)->value;
        }
    }

    // Either empty or exactly m_hashSize long; the code that indexes it by hash % m_hashSize
    // relies on this.
    std::vector<Assoc*> m_buckets;
    unsigned m_hashSize = kDefaultHashSize;
    int m_count = 0;
};

class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {};
class CMapStringToOb : public CMap<CString, const CString&, CObject*, CObject*> {};
class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};

// ---------------------------------------------------------------------------
// Typed pointer wrappers over CObArray/CPtrArray and CObList/CPtrList.

template <class BASE, class TYPE>
class CTypedPtrArray : public BASE
{
public:
    // The cast down is unchecked, so an element stored through the base class must really be of
    // the wrapper's type.
    TYPE GetAt(int index) const { return static_cast<TYPE>(BASE::GetAt(index)); }
    // Views the stored slot itself as a TYPE, so assigning through the reference changes the
    // array. No address is adjusted, so TYPE and the stored pointer type must represent the same
    // object by the same address.
    TYPE& ElementAt(int index) { return reinterpret_cast<TYPE&>(BASE::ElementAt(index)); }
    void SetAt(int index, TYPE element) { BASE::SetAt(index, element); }
    void SetAtGrow(int index, TYPE element) { BASE::SetAtGrow(index, element); }
    int Add(TYPE element) { return BASE::Add(element); }
    // Hides both base versions of InsertAt, so inserting a whole array has to be called through
    // the base class.
    void InsertAt(int index, TYPE element, int count = 1) { BASE::InsertAt(index, element, count); }
    TYPE operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return ElementAt(index); }
};

// On a non-const list the element accessors return references into the nodes, with the same
// equal-address condition as the array wrapper; on a const list they return converted copies. The
// methods are not virtual, so calls through the base class see the untyped versions.
template <class BASE, class TYPE>
class CTypedPtrList : public BASE
{
public:
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
    // AddHead and AddTail here hide the base overloads that take a whole list.
    POSITION AddHead(TYPE element) { return BASE::AddHead(element); }
    POSITION AddTail(TYPE element) { return BASE::AddTail(element); }
    TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetNext(pos)); }
    TYPE GetNext(POSITION& pos) const { return static_cast<TYPE>(BASE::GetNext(pos)); }
    TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetPrev(pos)); }
    TYPE GetPrev(POSITION& pos) const { return static_cast<TYPE>(BASE::GetPrev(pos)); }
    TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE::GetAt(pos)); }
    TYPE GetAt(POSITION pos) const { return static_cast<TYPE>(BASE::GetAt(pos)); }
    void SetAt(POSITION pos, TYPE element) { BASE::SetAt(pos, element); }
    POSITION InsertBefore(POSITION pos, TYPE element) { return BASE::InsertBefore(pos, element); }
    POSITION InsertAfter(POSITION pos, TYPE element) { return BASE::InsertAfter(pos, element); }
};
