// The dialog module: the progress dialog a plug-in drives during its
// import. The closer the import opens owns the dialog, so it never outlives
// the import; the module itself keeps only a weak reference then.
#include <memory>

#include "Utility/MasterHandlers.h"
#include "services/importersdk/include/ZNXDialogModule.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

constexpr const char* kProgressTitle = "$$$/IDS_CAPTION_EXTERNAL_IMPORT=Importing External File";
// A Cancel button, shown at once.
constexpr unsigned kProgressOptions = 0x17;

using kestoprocore::ui::ProgressIndicator;

std::weak_ptr<ProgressIndicator> s_progressDialog;
std::shared_ptr<ProgressIndicator> s_strongProgressDialog;
bool s_isProgressDialogCancelled = false;

ProgressCloserHandover& Handover()
{
    static ProgressCloserHandover handover;
    return handover;
}

// Gives the innermost open closer the indicator (empty: it lets go of its
// own); false when none is open.
bool HandToCloser(std::shared_ptr<ProgressIndicator> indicator)
{
    return Handover() && Handover()(std::move(indicator));
}

class ZNXDialogModuleDefinition final : public ZNXDialogModule {
public:
    int StartProgressDialog(unsigned short rangeStart, unsigned short rangeEnd, unsigned short step) override
    {
        return Guarded([&] {
            s_isProgressDialogCancelled = false;
            s_strongProgressDialog.reset();
            s_progressDialog.reset();
            std::shared_ptr<ProgressIndicator> made = kestoprocore::ui::GetProgressIndicator(kProgressTitle,
                                                                                             kProgressOptions);
            if (!made)
                return int{kZNXNotCreated};
            s_progressDialog = made;
            s_strongProgressDialog = made;
            if (HandToCloser(std::move(made)))
                s_strongProgressDialog.reset();
            std::shared_ptr<ProgressIndicator> live = s_progressDialog.lock();
            if (!live)
                return int{kZNXFailed};
            live->SetRange(rangeStart, rangeEnd);
            live->SetStep(step);
            return int{kZNXOk};
        });
    }
    int SetProgressDialogPosition(unsigned short position) override
    {
        return Live([&](ProgressIndicator& dialog) { dialog.SetPos(position); });
    }
    int StepProgressDialog() override
    {
        return Live([](ProgressIndicator& dialog) { dialog.StepIt(); });
    }
    // Outside an import no closer is open: the module's own reference is
    // let go, which closes the dialog.
    int StopProgressDialog() override
    {
        return Guarded([] {
            std::shared_ptr<ProgressIndicator> own = std::move(s_strongProgressDialog);
            s_strongProgressDialog.reset();
            HandToCloser(std::move(own));
            s_progressDialog.reset();
            return int{kZNXOk};
        });
    }
    int IsProgressDialogCancelButtonPressed(bool& pressed) override
    {
        return Guarded([&] {
            if (s_isProgressDialogCancelled) {
                pressed = true;
                return int{kZNXOk};
            }
            pressed = false;
            if (std::shared_ptr<ProgressIndicator> live = s_progressDialog.lock()) {
                pressed = live->CheckCancelButton();
                s_isProgressDialogCancelled = pressed;
            }
            return int{kZNXOk};
        });
    }
    int LaunchKestoHelp(unsigned long) override { return kZNXOk; }
    int GetParentWindowHandle(OpaqueWindowPtr*&) override
    {
        return ZNXKestoApplication::GetInstance()->GetView() ? int{kZNXOk} : int{kZNXFailed};
    }
    int MinimizeUpdates(bool) override { return kZNXOk; }
    int AddSteps(unsigned short steps) override
    {
        return Live([&](ProgressIndicator& dialog) {
            int start = 0;
            int end = 0;
            dialog.GetRange(start, end);
            dialog.SetRange(start, end + steps);
        });
    }
    const void* GetAppDrawSupplier() override { return ZNXKestoApplication::GetInstance()->GetAppDrawSupplier(); }
    void* GetMainTopLevelWindow() override { return ZNXKestoApplication::GetInstance()->GetMainTopLevelWindow(); }

private:
    // Runs `body` on the dialog while it lives; nothing once it is gone.
    template <class Body>
    static int Live(Body&& body)
    {
        return Guarded([&] {
            if (std::shared_ptr<ProgressIndicator> live = s_progressDialog.lock())
                body(*live);
            return int{kZNXOk};
        });
    }
};

} // namespace

void SetProgressCloserHandover(ProgressCloserHandover handover)
{
    Handover() = std::move(handover);
}

ZNXDialogModule* DialogModule()
{
    static ZNXDialogModuleDefinition module;
    return &module;
}

} // namespace importersdk
