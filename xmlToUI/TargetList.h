// The target list of a runtime dialog (a "targetlist" element): a path
// field, a tree of the document's targetable instances and the relative
// and absolute buttons. The control and its tree live in the dialog
// framework, which stands above this library: it installs a maker
// (SetTargetListMaker) when the application starts. Without a maker a
// target list makes no control (the dialog warns and still runs).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

class CRuntimeDialogItem;

class TargetListView : public nubraui::controls::UI_View {
public:
    // The path field, the tree and the relative and absolute buttons, in
    // the order the dialog adds them; the first takes the focus.
    virtual std::vector<nubraui::controls::UI_ViewP> GetParts() const = 0;
    // The mode from the element's "pathtype"; shows and stores the path.
    virtual void SetPathType(const CString& type) = 0;
    // Places the parts from the rectangle's left and top.
    virtual void PlaceParts(const nubraui::controls::RectF& rect) = 0;

    using Maker = std::function<std::shared_ptr<TargetListView>(CRuntimeDialogItem* item)>;
    // Returns the maker installed before.
    static Maker SetMaker(Maker maker);
    // Null without a maker.
    static std::shared_ptr<TargetListView> Make(CRuntimeDialogItem* item);
};
