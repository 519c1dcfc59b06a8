// Descriptors of text style changes: the attribute that changed picks the
// edit type and fills its script.
#include "History/TransactionDescriptor.h"

namespace {

// A bit of the mask that stands for no attribute. It switches size from type 76 to 357, and
// spacing, indent and margins from type 88 to 358.
constexpr int32_t kMergeableVariant = 0x2000000;

// Unknown positions fall back to "normal", so the script always holds a valid name.
const char* CharacterPositionName(int position)
{
    switch (position) {
    case 0: return "normal";
    case 1: return "superscript";
    case 2: return "subscript";
    default: return "normal";
    }
}

const char* AlignmentName(int alignment)
{
    switch (alignment) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "center";
    case 3: return "justify";
    default: return "left";
    }
}

} // namespace

// Returns a new object that the caller must delete. If the mask has none of the known attribute
// bits, the descriptor stays kUndefined.
TransactionDescriptor* TransactionDescriptor::GetApplyStyleDescriptor(const TextStyleValues& style, int32_t mask)
{
    auto* d = new TransactionDescriptor(edittype::kUndefined);
    UpdateApplyStyleDescriptor(style, mask, *d);
    return d;
}

// The bits are tested one after the other, and each hit replaces the type and script of the one
// before, so a single step describes the last match. Mask 0x5 sets the size first and ends as the
// colour step 170. The tests are not in numeric order: 0x80000 comes before 0x400, so the
// alignment wins over the target.
void TransactionDescriptor::UpdateApplyStyleDescriptor(const TextStyleValues& style, int32_t mask,
                                                       TransactionDescriptor& d)
{
    const bool mergeable = (mask & kMergeableVariant) != 0;
    // Type 358 is one that MergeException checks by property name, which keeps a run of "indent"
    // edits apart from a "leftMargin" edit.
    const EDIT_TYPE attrType = mergeable ? 358 : 88;
    if (mask & 0x1) {
        d.SetType(mergeable ? 357 : 76);
        d.SetArguments(1, static_cast<int>(style.size));
    }
    if (mask & 0x2) {
        d.SetType(75);
        d.SetArguments(1, style.fontName);
    }
    if (mask & 0x4) {
        d.SetType(170);
        d.SetArguments(1, static_cast<unsigned>(style.color));
    }
    if (mask & 0x8)
        d.SetType(style.bold ? 66 : 70);
    if (mask & 0x10)
        d.SetType(style.italic ? 67 : 71);
    if (mask & 0x20) {
        d.SetType(attrType);
        d.SetArguments(2, "letterSpacing", static_cast<int>(style.letterSpacing));
    }
    if (mask & 0x40) {
        d.SetType(82);
        d.SetArguments(1, style.autoKern);
    }
    if (mask & 0x80) {
        d.SetType(90);
        d.SetArguments(2, "characterPosition", CharacterPositionName(style.characterPosition));
    }
    if (mask & 0x100)
        d.SetType(edittype::kUndefined);
    if (mask & 0x200) {
        d.SetType(90);
        d.SetArguments(2, "url", style.url);
    }
    if (mask & 0x80000) {
        d.SetType(90);
        d.SetArguments(2, "target", style.target);
    }
    if (mask & 0x400) {
        d.SetType(90);
        d.SetArguments(2, "alignment", AlignmentName(style.alignment));
    }
    if (mask & 0x40000) {
        d.SetType(89);
        d.SetArguments(2, "rotation", style.rotation == 1);
    }
    // Either bit leads here, because the text depends on both fields. The direction matters only
    // in mode 1; all other modes are "horizontal".
    if (mask & (0x10000 | 0x20000)) {
        d.SetType(87);
        const char* orientation = style.orientationMode != 1 ? "horizontal"
                                  : style.orientationDirection ? "vertical right to left"
                                                               : "vertical left to right";
        d.SetArguments(2, "orientation", orientation);
    }
    if (mask & 0x800) {
        d.SetType(attrType);
        d.SetArguments(2, "indent", static_cast<int>(style.indent));
    }
    if (mask & 0x1000) {
        d.SetType(attrType);
        d.SetArguments(2, "leftMargin", static_cast<int>(style.leftMargin));
    }
    if (mask & 0x2000) {
        d.SetType(attrType);
        d.SetArguments(2, "rightMargin", static_cast<int>(style.rightMargin));
    }
    if (mask & 0x4000) {
        d.SetType(attrType);
        d.SetArguments(2, "lineSpacing", static_cast<int>(style.lineSpacing));
    }
    if (mask & 0x100000) {
        d.SetType(89);
        d.SetArguments(2, "aliasText", style.aliasText);
    }
}
