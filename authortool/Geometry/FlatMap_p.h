// A hash map of 64-bit keys in one array, shared by the bounds indexes of
// the shape code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A hash map of 64-bit keys in one array (open addressing, linear probing,
// removal by shifting back): the indexes look up cells and registrations
// for every item added, removed or queried, and node-based maps spend most
// of that on cache misses and divisions once they hold millions. The key
// `emptyKey` is never used (cell coordinates stay far below 2^31 and no
// item lives at that address); the table grows by half when 85 % full.
// A value may move when the table grows.
template <typename V>
class IdxFlatMap {
public:
    static constexpr uint64_t emptyKey = 0x8000000000000000ull;

    size_t size() const { return count_; }
    size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }

    V* find(uint64_t key)
    {
        if (slots_.empty())
            return nullptr;
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.key == emptyKey)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }
    const V* find(uint64_t key) const { return const_cast<IdxFlatMap*>(this)->find(key); }

    V& operator[](uint64_t key)
    {
        if ((count_ + 1) * 20 > slots_.size() * 17)
            Grow();
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.key == emptyKey) {
                s.key = key;
                s.value = V();
                ++count_;
                return s.value;
            }
            if (s.key == key)
                return s.value;
        }
    }

    void erase(uint64_t key)
    {
        if (slots_.empty())
            return;
        size_t i = Home(key);
        for (;; i = Next(i)) {
            if (slots_[i].key == emptyKey)
                return;
            if (slots_[i].key == key)
                break;
        }
        // Shift back the slots of the run after the hole that may fill it:
        // those whose home is not cyclically in (hole, slot].
        for (size_t j = Next(i);; j = Next(j)) {
            Slot& s = slots_[j];
            if (s.key == emptyKey)
                break;
            const size_t home = Home(s.key);
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots_[i].key = s.key;
                slots_[i].value = std::move(s.value);
                i = j;
            }
        }
        slots_[i].key = emptyKey;
        slots_[i].value = V();
        --count_;
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        count_ = 0;
    }

    template <typename F>
    void ForEach(F f) const
    {
        for (const Slot& s : slots_) {
            if (s.key != emptyKey)
                f(s.key, s.value);
        }
    }

private:
    struct Slot {
        uint64_t key = emptyKey;
        V value{};
    };

    size_t Home(uint64_t key) const
    {
        const uint64_t mixed = (key ^ (key >> 29)) * 0xbf58476d1ce4e5b9ull;
        return static_cast<size_t>((static_cast<unsigned __int128>(mixed ^ (mixed >> 32)) * slots_.size()) >> 64);
    }
    size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? 16 : old.size() + old.size() / 2);
        count_ = 0;
        for (Slot& s : old) {
            if (s.key != emptyKey)
                (*this)[s.key] = std::move(s.value);
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};
