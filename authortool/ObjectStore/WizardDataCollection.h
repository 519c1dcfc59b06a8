// CWizardDataCollection: the answers of the video import wizard, read by the
// video import, and the settings a video item was imported with. An ordered
// list of keyed entries, each a value (a string, or a number kept as its
// text) or a nested collection (the wizard's clips, one entry per clip
// under one key). A key may occur more than once: its occurrences are told
// apart by their index among the entries of that key, in entry order.
// Keys match exactly (case-sensitive, no trimming). Copies are deep.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"

class CWizardDataCollection
{
public:
    // One entry.
    struct collection_item {
        enum { kValue = 1, kCollection = 2 };
        collection_item() = default;
        collection_item(const collection_item& other);
        collection_item& operator=(const collection_item& other);
        virtual ~collection_item();

        int32_t kind = kValue;
        CString key;
        CString value;  // empty for a nested collection
        std::unique_ptr<CWizardDataCollection> nested;
    };

    CWizardDataCollection() = default;

    // The Replace operations change the payload of the occurrence `index`
    // of `key` and answer true; without that occurrence they append one new
    // entry (whatever the index) and answer false.
    bool ReplaceNumber(CString key, double value, int index = 0);
    bool ReplaceString(CString key, CString value, int index = 0);
    bool ReplaceCollection(CString key, CWizardDataCollection collection, int index = 0);
    // True when the occurrence exists; `out` is its value, else `fallback`.
    bool FindNumber(CString key, double& out, double fallback = 0, int index = 0) const;
    bool FindString(CString key, CString& out, CString fallback = CString(), int index = 0) const;
    // True when the occurrence exists; `out` is its nested collection (null
    // for a value entry), owned by the entry. False for a null `out`.
    bool FindCollection(CString key, CWizardDataCollection** out, int index = 0) const;
    // Removes the occurrence, the later entries closing up; true when one
    // was removed.
    bool DeleteKey(CString key, int index = 0);
    unsigned CountKeys(CString key) const;
    bool Empty() const { return m_items.empty(); }

    // The text a number is kept as.
    static CString NumberText(double value);

private:
    collection_item* Find(const CString& key, int index) const;
    std::vector<std::unique_ptr<collection_item>> m_items;

public:
    CWizardDataCollection(const CWizardDataCollection& other);
    CWizardDataCollection& operator=(const CWizardDataCollection& other);
    CWizardDataCollection(CWizardDataCollection&&) noexcept = default;
    CWizardDataCollection& operator=(CWizardDataCollection&&) noexcept = default;
    ~CWizardDataCollection();
};
