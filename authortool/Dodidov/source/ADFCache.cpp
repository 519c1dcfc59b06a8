// Bounded caches of distance fields: hash tables keyed by short arrays of
// 32-bit words, with least-recently-used eviction under a byte budget and an
// element limit. Also the library's system entry points, which keep no
// state.
#include "Dodidov/source/ADF.h"

#include <cstdlib>
#include <cstring>

// A node sits in two lists at once: its bucket's chain, through next and backLink, and the
// cache-wide recency list, through older and newer. Lookups walk the first, eviction takes from
// the old end of the second, and a flush must leave both before the node is freed.
struct ADFHashTableNode {
    ADFHashTableNode* next;
    ADFHashTableNode** backLink;  // the link that points to this node
    ADFHashTableNode* older;
    ADFHashTableNode* newer;
    void* element;
    // The key runs past the end of the struct: ADFInsertCacheElement allocates keyWords extra
    // words, so this must stay the last field.
    unsigned key[1];  // keyWords words
};

namespace {

// Charged to the byte budget for the fields ahead of the key: five pointers of eight bytes. With
// keyWords 3, nodeSize is 40 + 12 = 52.
constexpr uint32_t kNodeOverhead = 40;

void Mix(unsigned& a, unsigned& b, unsigned& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

unsigned ADFHashKey(const unsigned* key, unsigned words, unsigned)
{
    unsigned a = 0x9E3779B9u, b = 0x9E3779B9u, c = 0x12311998u;
    unsigned left = words;
    while (left >= 3) {
        a += key[0];
        b += key[1];
        c += key[2];
        Mix(a, b, c);
        key += 3;
        left -= 3;
    }
    // Adding the length keeps {x} and {x, 0} apart: without it both would reach the last Mix with
    // the same a, b and c.
    c += words;
    if (left == 2) {
        b += key[1];
        a += key[0];
    } else if (left == 1) {
        a += key[0];
    }
    Mix(a, b, c);
    return c;
}

uint32_t ElementSize(const ADFElementCache* cache, const void* element)
{
    if (cache->kind == 0)
        return ADFGetADFSize(0, static_cast<const ADFGlyph*>(element));
    // An image is read as four leading 16-bit values. For {1, 10, 20, 2} the size is 4 * 10 * 20 +
    // 4 * 2 + 24 = 832; with a first value of 0 it is 232.
    uint16_t f[4];
    std::memcpy(f, element, sizeof f);
    return uint32_t((f[0] ? 4u : 1u) * f[1] * f[2] + 4u * f[3] + 24u);
}

void DestroyElement(const ADFElementCache* cache, void* element)
{
    if (cache->kind == 0)
        ADFDestroyADF(0, static_cast<ADFGlyph*>(element));
    else
        ADFDestroyImage(0, element);
}

// Takes the node out of the recency list.
void UnlinkRecency(ADFElementCache* cache, ADFHashTableNode* node)
{
    if (node->older)
        node->older->newer = node->newer;
    else
        cache->leastRecent = node->newer;
    if (node->newer)
        node->newer->older = node->older;
    else
        cache->mostRecent = node->older;
    node->older = node->newer = nullptr;
}

// Puts the node at the most recent end of the recency list.
void LinkMostRecent(ADFElementCache* cache, ADFHashTableNode* node)
{
    node->older = cache->mostRecent;
    node->newer = nullptr;
    if (cache->mostRecent)
        cache->mostRecent->newer = node;
    cache->mostRecent = node;
    if (!cache->leastRecent)
        cache->leastRecent = node;
}

void ADFFlushCacheNode(ADFSystem, ADFElementCache* cache, ADFHashTableNode* node)
{
    UnlinkRecency(cache, node);
    *node->backLink = node->next;
    // The follower now hangs from the link that held this node; with its old backLink, a later
    // flush would write through freed memory.
    if (node->next)
        node->next->backLink = node->backLink;
    // The size is measured again here, so this must come before DestroyElement, and an element
    // must keep the size it had on insertion or bytesInUse drifts.
    cache->bytesInUse -= ElementSize(cache, node->element) + cache->nodeSize;
    --cache->elementCount;
    DestroyElement(cache, node->element);
    std::free(node);
}

void MakeMostRecent(ADFElementCache* cache, ADFHashTableNode* node)
{
    if (cache->mostRecent == node)
        return;
    UnlinkRecency(cache, node);
    LinkMostRecent(cache, node);
}

bool SameKey(const ADFHashTableNode* node, const unsigned* key, unsigned words)
{
    return std::memcmp(node->key, key, size_t(words) * 4) == 0;
}

}  // namespace

unsigned ADFHashKeyWords(const unsigned* key, unsigned words)
{
    return ADFHashKey(key, words, 0);
}

ADFSystem ADFInitSystem()
{
    return kADFMagic;
}

void ADFTermSystem(ADFSystem)
{
}

ADFElementCache* ADFCreateCache(ADFSystem, const ADFCacheAttrs* attrs)
{
    if (!attrs || attrs->kind > 1 || attrs->maxBytes == 0 || attrs->maxElements == 0 || attrs->keyWords == 0 ||
        attrs->hashBits > 24 || attrs->keyWords > 1024)
        return nullptr;
    const size_t buckets = size_t(1) << attrs->hashBits;
    // One zeroed block holds the cache and its bucket array, so chains and counters start empty
    // and a single free releases both.
    auto* cache =
        static_cast<ADFElementCache*>(std::calloc(1, sizeof(ADFElementCache) + buckets * sizeof(ADFHashTableNode*)));
    if (!cache)
        return nullptr;
    cache->maxBytes = attrs->maxBytes;
    cache->maxElements = attrs->maxElements;
    cache->kind = attrs->kind;
    cache->hashBits = attrs->hashBits;
    cache->keyWords = attrs->keyWords;
    cache->bucketCount = uint32_t(buckets);
    // A power-of-two count lets a mask pick the bucket: hashBits 4 gives 16 buckets and mask 15,
    // and hashBits 0 gives one bucket with mask 0.
    cache->bucketMask = uint32_t(buckets - 1);
    cache->nodeSize = kNodeOverhead + 4 * attrs->keyWords;
    cache->buckets = reinterpret_cast<ADFHashTableNode**>(cache + 1);
    return cache;
}

void ADFDestroyCache(ADFSystem system, ADFElementCache* cache)
{
    if (!cache)
        return;
    while (cache->leastRecent)
        ADFFlushCacheNode(system, cache, cache->leastRecent);
    std::free(cache);
}

// A hit returns the element and a miss returns a link into the table, both as void*, so found is
// what tells them apart. With touch false the lookup leaves the counters and the recency order
// alone.
void* ADFGetCacheElement(ADFSystem, ADFElementCache* cache, const unsigned* key, bool touch, int* found)
{
    if (found)
        *found = 0;
    if (!cache || !key)
        return nullptr;
    ADFHashTableNode** link = &cache->buckets[ADFHashKey(key, cache->keyWords, 0) & cache->bucketMask];
    for (ADFHashTableNode* node = *link; node; node = node->next) {
        if (SameKey(node, key, cache->keyWords)) {
            if (touch) {
                ++cache->hits;
                MakeMostRecent(cache, node);
            }
            if (found)
                *found = 1;
            return node->element;
        }
        link = &node->next;
    }
    if (touch)
        ++cache->misses;
    // The position of a miss: the link a new node goes into.
    return link;
}

// Returns 0 once the cache owns the element and 1 when it is refused and stays with the caller. A
// given position must come from a miss on this same key with no insertion or flush since: the link
// may lie inside the chain's last node, and the key is not checked for a duplicate.
int ADFInsertCacheElement(ADFSystem system, ADFElementCache* cache, void* position, const unsigned* key,
                          void* element)
{
    if (!cache || !element || !key)
        return 1;
    const uint32_t size = ElementSize(cache, element);
    // An element whose node alone would pass the budget would be evicted at
    // once: it is refused instead.
    if (uint64_t(size) + cache->nodeSize > cache->maxBytes)
        return 1;
    if (!position) {
        int found = 0;
        position = ADFGetCacheElement(system, cache, key, false, &found);
        if (found)
            return 1;
    }
    auto* node = static_cast<ADFHashTableNode*>(std::malloc(sizeof(ADFHashTableNode) + 4 * size_t(cache->keyWords)));
    if (!node)
        return 1;
    auto** link = static_cast<ADFHashTableNode**>(position);
    node->next = nullptr;
    node->backLink = link;
    *link = node;
    std::memcpy(node->key, key, 4 * size_t(cache->keyWords));
    node->element = element;
    LinkMostRecent(cache, node);
    const uint32_t countBefore = cache->elementCount;
    const uint32_t bytesBefore = cache->bytesInUse;
    cache->bytesInUse += size + cache->nodeSize;
    ++cache->elementCount;
    // The new node is linked before anything is evicted: if the victim is its predecessor in the
    // chain, the flush rewires the new node's backLink. One eviction restores the element limit,
    // since one node was added.
    if (countBefore >= cache->maxElements && cache->leastRecent != node)
        ADFFlushCacheNode(system, cache, cache->leastRecent);
    if (uint64_t(size) + bytesBefore > cache->maxBytes)
        while (cache->bytesInUse > cache->maxBytes && cache->leastRecent && cache->leastRecent != node)
            ADFFlushCacheNode(system, cache, cache->leastRecent);
    return 0;
}

void ADFFlushCacheElement(ADFSystem system, ADFElementCache* cache, const unsigned* key)
{
    if (!cache || !key)
        return;
    for (ADFHashTableNode* node = cache->buckets[ADFHashKey(key, cache->keyWords, 0) & cache->bucketMask]; node;
         node = node->next)
        if (SameKey(node, key, cache->keyWords)) {
            // The node is freed here, so the walk must stop before reading node->next.
            ADFFlushCacheNode(system, cache, node);
            return;
        }
}

void ADFDestroyImage(ADFSystem, void* image)
{
    std::free(image);
}
