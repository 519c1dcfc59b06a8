// Multi-view dialogs: a list of pages on the left (an item tree in which a
// page may be a header with pages under it) and the selected page on the
// right, one sub-view of a multi sub-view container each built from a
// layout of its own. The model keeps the page items and agrees to leaving a
// page; the dialog switches the sub-view, grows for the largest page and
// moves the focus into it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/ItemTree.h"
#include "mivrel/String.h"

namespace tarvel::model {

// The description of one page.
class SubViewInfo {
public:
    virtual ~SubViewInfo() = default;
    CString m_label;
    CString m_layoutName;
    unsigned int m_pageID = 0;
};

class SubViewInfoContainer {
public:
    explicit SubViewInfoContainer(SubViewInfo* info) : m_info(info) {}
    virtual ~SubViewInfoContainer() = default;
    SubViewInfo* GetInfo() const { return m_info; }

private:
    SubViewInfo* m_info;
};

class SubViewModel : public SubViewInfoContainer {
public:
    using SubViewInfoContainer::SubViewInfoContainer;
    // A header groups its children and has no sub-view of its own.
    virtual bool IsHeader() { return false; }
    std::vector<SubViewModel*> m_children;
};

class SubViewPageItem : public tarvel::controls::ItemTreeNode {
public:
    explicit SubViewPageItem(SubViewModel* model) : m_model(model) {}
    std::u16string GetLabel(unsigned column) const override;
    virtual CString GetLayout() const;
    // Whether the item has children (not the model's flag).
    virtual bool IsHeader() { return HasChildren(); }
    SubViewModel* GetModel() const { return m_model; }

private:
    SubViewModel* m_model;
};

class TarvelMultiViewModel : public DialogModel {
public:
    explicit TarvelMultiViewModel(CSketchView* view) : DialogModel(nullptr, view) {}
    ~TarvelMultiViewModel() override;
    virtual void PopulatePageList() = 0;
    // Whether the current page may be left for that item.
    virtual bool ValidateSelection(tarvel::controls::ItemTreeNode* item) = 0;

    void SetInitialActivePage(unsigned id) { m_initialActivePage = id; }
    void AddPages(const std::vector<SubViewModel*>& models, SubViewPageItem* parent);
    void AddPages(const std::vector<SubViewModel*>& models, bool);
    void AddOnePage(SubViewModel* model, SubViewPageItem* parent);
    void EmptyPageList();
    void GetSelectedLayout(CString& layout) const;
    SubViewPageItem* GetPageItem(tarvel::controls::ItemTreeNode* item) const;
    const std::vector<tarvel::controls::ItemTreeNode*>& GetPageList() const { return m_pages; }
    SubViewPageItem* GetSelectedItem() const { return m_selected; }
    void SetSelectedItem(SubViewPageItem* item) { m_selected = item; }

private:
    unsigned m_initialActivePage = 0;
    std::vector<tarvel::controls::ItemTreeNode*> m_pages;
    SubViewPageItem* m_selected = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// The view of one page, created by the dialog subclass.
class SubViewPage : public model::SubViewInfoContainer {
public:
    using SubViewInfoContainer::SubViewInfoContainer;
    virtual nubraui::controls::UI_ViewP GetInitialFocusNode() { return nullptr; }
    virtual void ChangeInitialSize() {}
    virtual bool IsExpandableView() { return false; }
    bool GetShowExpandedView() { return IsExpandableView() && m_showExpanded; }
    void SetShowExpandedView(bool show) { m_showExpanded = show; }
    // The state as set, whatever the view's kind: what a destructor can ask
    // once the derived view (which answers IsExpandableView) is gone.
    bool GetShowExpandedSetting() const { return m_showExpanded; }
    virtual void RefreshControls(bool) {}
    virtual void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer>) {}
    virtual void ConnectControls() {}
    virtual void EnableControls(bool) {}
    virtual void UpdateControls(bool) {}

private:
    bool m_showExpanded = false;
};

class TarvelMultiViewDialog : public TarvelIlskDialog, public tarvel::controls::ItemTreeContainer {
public:
    explicit TarvelMultiViewDialog(model::TarvelMultiViewModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~TarvelMultiViewDialog() override;

    void InitControls() override;
    void ConnectControls() override {}
    void InitCustomControlMap(CustomControlMap& map) override;
    void ChangeInitialSize() override;
    bool GetMinimumSize(nubraui::drawbot::RectT<int>& size) override;
    // The subclass creates its page views and inserts them with InsertSubView.
    virtual void InitializeSubViews() = 0;
    virtual bool RelayoutWhenViewChange() { return true; }
    // The user chose a row; rows the dialog selects itself are not choices.
    void HandleSingleClick(tarvel::controls::ItemTreeNode* item) override
    {
        if (!m_selectingRow)
            UpdateSelection(item);
    }
    void HandleDoubleClick(tarvel::controls::ItemTreeNode* item, unsigned) override
    {
        if (!m_selectingRow)
            UpdateSelection(item);
    }
    void UpdateSelection(tarvel::controls::ItemTreeNode* item) override;
    virtual void ActivateSelection(tarvel::controls::ItemTreeNode* item, bool force);
    virtual void InitializeTree();

    void InsertSubView(SubViewPage* page);
    void PopulatePageList();
    void InitializeCustomCallback();
    void ResetPreviousSelection();
    void SetInitialFocusinSubView(const CString& layout);
    // Selects and reveals the item's row without taking it as the user's
    // choice.
    void SelectRowQuietly(tarvel::controls::ItemTreeNode* item);

protected:
    tarvel::controls::ItemTreeP m_tree;
    std::unique_ptr<tarvel::controls::ItemTreeController> m_controller;
    std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> m_container;
    std::map<CString, SubViewPage*> m_pages;
    model::TarvelMultiViewModel* m_model;

private:
    bool m_selectingRow = false;
};

} // namespace tarvel::dialogs
