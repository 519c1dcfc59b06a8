/*
 * Stores keyed entries in a vector of separately allocated items and resolves a key and occurrence
 * index by a linear scan in Find, on which the replace, find and delete operations rest. Numbers
 * pass through the string operations: they are turned to text when stored and parsed again when
 * read. Nested collections are owned by their entries, so copying an entry copies the whole tree
 * below it. Pointers handed out by FindCollection point into that tree and last only as long as
 * the nested collection does.
 */
#include "ObjectStore/WizardDataCollection.h"

#include <cmath>
#include <cstdlib>

#include "revozodod/NumberText.h"

CWizardDataCollection::collection_item::collection_item(const collection_item& other)
    : kind(other.kind), key(other.key), value(other.value),
      nested(other.nested ? std::make_unique<CWizardDataCollection>(*other.nested) : nullptr)
{
}

CWizardDataCollection::collection_item&
CWizardDataCollection::collection_item::operator=(const collection_item& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    key = other.key;
    value = other.value;
    // Copying the nested collection goes through its copy constructor, which copies its entries in
    // turn, down to the deepest level.
    nested = other.nested ? std::make_unique<CWizardDataCollection>(*other.nested) : nullptr;
    return *this;
}

CWizardDataCollection::collection_item::~collection_item() = default;

CWizardDataCollection::CWizardDataCollection(const CWizardDataCollection& other)
{
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<collection_item>(*item));
}

CWizardDataCollection& CWizardDataCollection::operator=(const CWizardDataCollection& other)
{
    if (this != &other) {
        // The copy is finished before the old entries are dropped, so an exception while copying
        // leaves this collection unchanged.
        CWizardDataCollection copy(other);
        m_items = std::move(copy.m_items);
    }
    return *this;
}

CWizardDataCollection::~CWizardDataCollection() = default;

CString CWizardDataCollection::NumberText(double value)
{
    return CString(revozodod::utility::NumberToString(value, 1, 2, 0, 31));
}

// Counts only entries with the same key: with keys a, b, a, index 1 of a is the third entry. A
// negative index matches nothing, so the Replace operations then append.
CWizardDataCollection::collection_item* CWizardDataCollection::Find(const CString& key, int index) const
{
    int count = 0;
    for (const auto& item : m_items) {
        if (item->key.View() != key.View())
            continue;
        if (count == index)
            return item.get();
        ++count;
    }
    return nullptr;
}

bool CWizardDataCollection::ReplaceNumber(CString key, double value, int index)
{
    return ReplaceString(std::move(key), NumberText(value), index);
}

bool CWizardDataCollection::ReplaceString(CString key, CString value, int index)
{
    if (collection_item* item = Find(key, index)) {
        item->value = std::move(value);
        return true;
    }
    auto item = std::make_unique<collection_item>();
    item->kind = collection_item::kValue;
    item->key = std::move(key);
    item->value = std::move(value);
    m_items.push_back(std::move(item));
    return false;
}

bool CWizardDataCollection::ReplaceCollection(CString key, CWizardDataCollection collection, int index)
{
    if (collection_item* item = Find(key, index)) {
        // A new object takes the place of the old one, so a pointer obtained earlier from
        // FindCollection for this entry is no longer valid.
        item->nested = std::make_unique<CWizardDataCollection>(std::move(collection));
        return true;
    }
    auto item = std::make_unique<collection_item>();
    item->kind = collection_item::kCollection;
    item->key = std::move(key);
    item->nested = std::make_unique<CWizardDataCollection>(std::move(collection));
    m_items.push_back(std::move(item));
    return false;
}

bool CWizardDataCollection::FindNumber(CString key, double& out, double fallback, int index) const
{
    const collection_item* item = Find(key, index);
    if (!item) {
        out = fallback;
        return false;
    }
    // As the class library reads a number: its leading number, 0 for none.
    const std::string text = item->value.ToUtf8();
    // Trailing text is ignored: "12abc" reads as 12 and "abc" as 0. Text such as "inf" or "nan"
    // parses to a non-finite value and becomes 0 below. The fallback isn't used in these cases, as
    // the entry exists.
    const double value = std::strtod(text.c_str(), nullptr);
    out = std::isfinite(value) ? value : 0;
    return true;
}

bool CWizardDataCollection::FindString(CString key, CString& out, CString fallback, int index) const
{
    const collection_item* item = Find(key, index);
    out = item ? item->value : std::move(fallback);
    return item != nullptr;
}

bool CWizardDataCollection::FindCollection(CString key, CWizardDataCollection** out, int index) const
{
    if (!out)
        return false;
    const collection_item* item = Find(key, index);
    *out = item ? item->nested.get() : nullptr;
    return item != nullptr;
}

bool CWizardDataCollection::DeleteKey(CString key, int index)
{
    const collection_item* item = Find(key, index);
    if (!item)
        return false;
    // Looks for the entry by address, since the key alone could match an earlier occurrence.
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == item) {
            // Only the owning pointers move up; the other entries stay where they are in memory,
            // so pointers to their nested collections remain valid.
            m_items.erase(it);
            break;
        }
    return true;
}

unsigned CWizardDataCollection::CountKeys(CString key) const
{
    unsigned count = 0;
    for (const auto& item : m_items)
        count += item->key.View() == key.View() ? 1 : 0;
    return count;
}
