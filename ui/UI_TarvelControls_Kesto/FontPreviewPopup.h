// Font menus: popup list boxes whose entries draw a check mark, the font's
// type icon, the name (and a sample, where the font list draws one). The
// popup keeps the font list the entries draw from, sizes itself from it,
// steps over separators with the arrow keys, completes typed text in its
// text field (type-ahead) and answers by index or by text.
//
// Filling: AddString for each entry (visible after AddItemsDone), the font
// list through ChangeToOwnerDraw(true) or ClearFontInfo/AddFontInfo, then
// UpdateItemHeight and SetupState. The owner hands the kind of each
// interactive change to PreviewChangedInteractively and applies the font
// when it answers true.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "FontMenu/FontMenuEntries.h"

namespace tarvel {

class KestoPreviewPopup;

class KestoPreviewItem : public nubraui::controls::UI_ListBoxItem {
public:
    explicit KestoPreviewItem(KestoPreviewPopup* popup) : m_popup(popup) {}
    void KestoInit(const std::u16string& text, uint32_t id, nubraui::drawbot::RectT<float>& rect, int index,
                   bool separator);
    void DrawItem(nubraui::drawbot::Drawbot& drawbot, int theme) override;

    uint32_t m_menuId = 0;
    int32_t m_fontIndex = 0;
    bool m_checked = false;
    bool m_divider = false;

private:
    KestoPreviewPopup* m_popup;
};

class KestoFontNamePreviewItem : public KestoPreviewItem {
public:
    using KestoPreviewItem::KestoPreviewItem;
};
class KestoFontStylePreviewItem : public KestoPreviewItem {
public:
    using KestoPreviewItem::KestoPreviewItem;
};

class KestoPreviewPopup : public UI_PopupListBox_Kesto {
public:
    // The separator entry's text.
    static constexpr char16_t kSeparator[] = u"---";

    KestoPreviewPopup(int listWidth, int listMaxHeight);
    ~KestoPreviewPopup() override;

    // Moves the check mark to the entry and selects it (-1 deselects).
    virtual void SetValue(int index);
    virtual int AddItem(const std::u16string& text, uint32_t id, nubraui::drawbot::RectT<float>& rect,
                        bool separator) = 0;

    void AddFontInfo(CFontInfo* info) { m_fontMenuData.AddFontInfo(info); }
    void ClearFontInfo() { m_fontMenuData.ClearFontInfo(); }
    CFontInfo* GetFontInfo(int index) const { return m_fontMenuData.GetFontInfo(index); }
    int GetMaxFontNameSize(int sizeIndex, bool recompute) { return m_fontMenuData.GetMaxFontNameSize(sizeIndex, recompute); }
    CFontMenuData& GetFontMenuData() { return m_fontMenuData; }

    // "---" adds a disabled, unselectable separator.
    int AddString(const CString& text, uint32_t id);
    void UpdateItemHeight();
    // The entry's row takes the closed popup's height, lower than a row
    // that shows a font: the entries above the fonts ("Any font" and its
    // separator) are plain rows.
    void ResizeExtraListItem(int index);
    void SetupState();
    void SetShowPreview(bool show);
    void ChangeToOwnerDraw(bool ownerDraw);
    void GrabFontInfo();

    int GetCurSel() const { return GetValue(); }
    int GetCount() const;
    void ResetContent();
    void EnableWindow(bool enable) { SetEnabled(enable); }
    std::u16string GetValueString() const;
    std::u16string GetItemValueString(int index) const;
    void SetValueString(const std::u16string& text, bool);
    int FindStringExact(const std::u16string& text) const;
    int FindStringLeft(const std::u16string& text) const;
    // Indices outside the list answer 0 or false and change nothing.
    uint32_t GetItemData(int index) const;
    uint32_t GetMenuId(int index) const { return GetItemData(index); }
    void SetCheckMark(int index, bool checked);
    void RemoveItem(uint32_t index);
    void NextItem(bool forward);
    bool IsItemDividerLine(uint32_t index) const;
    bool PreviewChangedInteractively(int kind);
    // A change message of the popup as a step of one interaction, the kind
    // PreviewChangedInteractively takes: typing in the field its live part
    // (1), Return its end (2), Escape its cancel (3), and an item chosen
    // from the menu a whole one (2; the field then shows the item, and the
    // choice counts even when the field showed it before). The first live
    // step of an interaction begins it from the item shown then, so an
    // item the owner showed since the last interaction is where Escape
    // goes back to and what Return compares with.
    int InteractionPhase(int changeKind);
    // The next end of an interaction applies whatever item is shown.
    void ForgetInteractionStart() { m_startIndex = -1; }
    // A change message of the popup taken through the interaction: true
    // when it completes a choice the owner applies (typed text completed,
    // Return, an item chosen from the menu); a completed one starts the
    // next interaction.
    bool ChoiceCompleted(int changeKind);

    bool IsStepping() const { return m_stepping; }
    bool IsStylePopup() const { return m_stylePopup; }
    bool ShowsPreview() const { return m_showPreview; }
    int16_t GetRowHeight() const { return m_rowHeight; }
    void SetStageTextMenu(bool stageText) { m_stageTextMenu = stageText; }
    bool IsStageTextMenu() const { return m_stageTextMenu; }
    // A popup that edits the font of stage text announces that its menu is
    // about to open (TextPIFontMenuUpdatedMessage) before it opens.
    // What the application does around the menu of such a popup: before it opens (the stage keeps its text edit)
    // and once it has closed (the stage gets the keyboard back).
    struct StageTextMenuHooks {
        std::function<void()> opening;
        std::function<void()> closed;
    };
    static void SetStageTextMenuHooks(StageTextMenuHooks hooks);
    int GetCheckedIndex() const { return m_checkedIndex; }

    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    void DoPopupMenu(int options) override;
    void PopupWindowClosing(bool byMouse) override;
    // No preview on the closed popup: only redraws it.
    void FillCollapsedItemSpace(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect) override;

protected:
    KestoPreviewItem* Entry(int index) const;
    // The text field shows a text, optionally selected from `from` to its end.
    void ShowInField(const std::u16string& text, int from = -1);

    CFontMenuData m_fontMenuData;
    bool m_ownerDraw = false;
    bool m_showPreview = false;
    int32_t m_previewSize = 1;
    int32_t m_checkedIndex = -1;
    bool m_stepping = false;
    bool m_stylePopup = false;
    bool m_stageTextMenu = false;
    int32_t m_startIndex = 0;
    int32_t m_typedIndex = 0;
    int32_t m_typedLength = 0;
    // Between the first live step of an interaction and its end or cancel.
    bool m_interacting = false;
};

// The popup of font family names, and of the styles of one family.
template <class Item>
class KestoFontPreviewPopupOf : public KestoPreviewPopup {
public:
    KestoFontPreviewPopupOf(int listWidth, int listMaxHeight, bool stylePopup);
    int AddItem(const std::u16string& text, uint32_t id, nubraui::drawbot::RectT<float>& rect,
                bool separator) override;
    // Appends the pending entries to the list in one step.
    void AddItemsDone();
    size_t GetPendingCount() const { return m_pendingItems.size(); }

private:
    std::vector<std::shared_ptr<Item>> m_pendingItems;
};

class KestoFontNamePreviewPopup : public KestoFontPreviewPopupOf<KestoFontNamePreviewItem> {
public:
    KestoFontNamePreviewPopup(int listWidth, int listMaxHeight)
        : KestoFontPreviewPopupOf(listWidth, listMaxHeight, false)
    {
    }
};

class KestoFontStylePreviewPopup : public KestoFontPreviewPopupOf<KestoFontStylePreviewItem> {
public:
    KestoFontStylePreviewPopup(int listWidth, int listMaxHeight)
        : KestoFontPreviewPopupOf(listWidth, listMaxHeight, true)
    {
    }
};

extern template class KestoFontPreviewPopupOf<KestoFontNamePreviewItem>;
extern template class KestoFontPreviewPopupOf<KestoFontStylePreviewItem>;

} // namespace tarvel
