// FArray: the growable array of the component classes (and of the stage
// view's script records and the stored action lists), with an element type
// and an ordering.
//
// The array owns one block of m_capacity constructed elements, the first
// m_count of which are in use; slots past the count hold default or stale
// values. Growing allocates a block of the needed size plus the spare slots
// (64 unless the third argument says otherwise) and moves the used elements
// into it by assignment, so filling an array one element at a time moves its
// elements once per 64 appends. Callers read m_count and index m_data (or
// use the accessors) below it; positions handed to the operations are the
// caller's to keep in range.
//
// The script compilers keep an array of their own under the same name
// (Utility/FCollections.h: one template argument, 128 spare slots, no
// copies); this one lives in the namespace `components`.
#pragma once

#include <climits>
#include <new>
#include <utility>

namespace components {

// Orders two elements by their operator<.
template <class T>
struct FArrayLessThanFunction
{
    bool operator()(const T& a, const T& b) const { return a < b; }
};

template <class T, class Less = FArrayLessThanFunction<T>, int Spare = 64>
class FArray
{
public:
    static constexpr int kGrowth = Spare;

    FArray() = default;
    FArray(const FArray& other) { Insert(0, other); }
    FArray(FArray&& other) noexcept { Swap(other); }
    // A copy of every element of `other` (nothing when both are the same).
    FArray& operator=(const FArray& other)
    {
        if (this != &other) {
            Clear();
            Insert(0, other);
        }
        return *this;
    }
    FArray& operator=(FArray&& other) noexcept
    {
        if (this != &other) {
            Clear();
            Swap(other);
        }
        return *this;
    }
    ~FArray() { delete[] m_data; }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Room for `n` elements: nothing when there is; otherwise a block of
    // n + 64 (the spare) slots takes the used elements. Never shrinks.
    void SetCapacity(int n)
    {
        if (m_capacity >= n)
            return;
        if (n > INT_MAX - kGrowth)
            throw std::bad_alloc();
        const int capacity = n + kGrowth;
        T* block = new T[static_cast<size_t>(capacity)];
        for (int i = 0; i < m_count; ++i)
            block[i] = std::move(m_data[i]);
        delete[] m_data;
        m_data = block;
        m_capacity = capacity;
    }
    // Destroys every slot and releases the block.
    void Clear()
    {
        delete[] m_data;
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }
    // Appends the element.
    void Push(T element)
    {
        SetCapacity(m_count + 1);
        m_data[m_count] = std::move(element);
        ++m_count;
    }
    // Inserts the element at `p` (0 to the count): the elements from `p` on
    // move one place up.
    void Insert(int p, T element)
    {
        SetCapacity(m_count + 1);
        for (int i = m_count - 1; i >= p; --i)
            m_data[i + 1] = std::move(m_data[i]);
        m_data[p] = std::move(element);
        ++m_count;
    }
    // Inserts copies of the source's elements at `p`; nothing for an empty
    // source. The source may be this array.
    void Insert(int p, const FArray& source)
    {
        const int k = source.m_count;
        if (k == 0)
            return;
        if (&source == this) {
            const FArray copy(source);
            Insert(p, copy);
            return;
        }
        if (m_count > INT_MAX - k)
            throw std::bad_alloc();
        SetCapacity(m_count + k);
        for (int i = m_count - 1; i >= p; --i)
            m_data[i + k] = std::move(m_data[i]);
        for (int j = 0; j < k; ++j) {
            T element = source.m_data[j];
            m_data[p + j] = std::move(element);
        }
        m_count += k;
    }
    // Sorts the positions lo to hi (both included) by the ordering; the order
    // of equal elements is not kept.
    void Sort(int lo, int hi)
    {
        const Less less;
        while (lo < hi) {
            T pivot = std::move(m_data[lo]);
            int l = lo;
            int h = hi;
            while (l < h) {
                while (l < h && less(pivot, m_data[h]))
                    --h;
                if (l < h)
                    m_data[l] = std::move(m_data[h]);
                while (l < h && !less(pivot, m_data[l]))
                    ++l;
                if (l < h)
                    m_data[h] = std::move(m_data[l]);
            }
            m_data[l] = std::move(pivot);
            // The smaller side by recursion, the larger one by the loop.
            if (l - lo < hi - l) {
                Sort(lo, l - 1);
                lo = l + 1;
            } else {
                Sort(l + 1, hi);
                hi = l - 1;
            }
        }
    }

    T* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;

private:
    void Swap(FArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }
};

} // namespace components
