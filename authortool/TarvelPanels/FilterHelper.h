// The filter section's shared vocabulary: the kinds of structural filter
// edits with their undo descriptors, and the display names and tooltips of
// the motion model's filter containers and settings.
#pragma once

#include <map>
#include <string>

#include "ObjectStore/MotionTweenEffects.h"

class CString;
class TransactionDescriptor;

namespace tarvel {
// The category type of the root "Filters" record of the filter section.
inline constexpr int kFiltersCategoryID = 99000;
} // namespace tarvel

enum TRANSACTION_TYPE : int {
    kFilterTransactionAdd = 0,
    kFilterTransactionRemove = 1,
    kFilterTransactionRemoveAll = 2,
};

namespace FilterHelper {

// Types the descriptor of an add (value: the add-list index), remove
// (value: the filter index) or remove-all edit of the filters category;
// any other category or type leaves it unchanged.
void GetTransactionDescriptor(int category, TRANSACTION_TYPE type, long value, TransactionDescriptor& descriptor);

// The script name key of an add-list index ("...=dropShadowFilter"), null
// above 6.
const char* ScriptNameKeyOfAddIndex(int addIndex);

} // namespace FilterHelper

namespace tarvel {

// Display names and tooltips of the filter part of the motion model's
// property tree, keyed by container or property id; localisation keys with
// their default texts.
class FilterStringMaps {
public:
    struct Less {
        bool operator()(const std::u16string& a, const std::u16string& b) const;
    };
    using Map = std::map<std::u16string, const char*, Less>;

    FilterStringMaps() { InitializeStringMap(); }
    void InitializeStringMap();

    // False with the text unchanged when the id has no entry.
    bool AnimCoreIDToUIString(const std::u16string& id, CString& text) const;
    bool AnimCoreIDToTooltipString(const std::u16string& id, CString& text) const;

    const Map& Names() const { return m_names; }
    const Map& Tooltips() const { return m_tooltips; }

private:
    Map m_names;
    Map m_tooltips;
};

} // namespace tarvel
