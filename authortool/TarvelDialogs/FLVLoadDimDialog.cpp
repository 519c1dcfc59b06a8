/*
 * Runs a short wait during which a hidden player measures a video and its findings land in a cue
 * points model. The entry function builds the dialog, launches it and turns its response into 1 or
 * 2. The controls' setup starts the player and puts a timer on the progress bar; each tick travels
 * from the bar's callback to the dialog's tick step, which delivers the player's replies, tries to
 * parse the cue points and decides whether to end. The timer id is the state they share: zero
 * means that no wait is running.
 */
#include "TarvelDialogs/FLVLoadDimDialog.h"

#include <chrono>
#include <functional>

#include "ImportExport/FLVLoadDim.h"
#include "Utility/VideoContentPathUtils.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr double kTickSeconds = 0.25;
// The ticks waited for a local file and for anything else.
constexpr int kLocalTickLimit = 4;
constexpr int kOtherTickLimit = 10;
// The reader of an address has answered, or given up, a tick before the
// wait for it ends (at its eleventh tick).
static_assert(kAddressMeasuringTime + std::chrono::milliseconds(2 * 250) <=
                  std::chrono::milliseconds(250 * (kOtherTickLimit + 1)) &&
              kTickSeconds == 0.25);

// The progress bar hears the dialog's ticks.
class TickingProgressBar : public UI_ProgressBar
{
public:
    bool UI_DoTimerNotify(int id) override { return notify ? notify(id) : false; }
    std::function<bool(int)> notify;
};

class ProgressBarAdapter : public nubraardwynilsk::ClientWidgetAdapter
{
public:
    explicit ProgressBarAdapter(UI_ViewP view) : m_view(std::move(view)) {}
    UI_ViewP GetView() override { return m_view; }

private:
    UI_ViewP m_view;
};

// The layout's "progress_bar" of its "width" and "height".
nubraardwynilsk::ClientWidgetAdapterP ProgressBarFactory(const corvane::dictionary_t& parameters,
                                                         const nubraardwynilsk::WidgetNode&,
                                                         const nubraardwynilsk::FactoryToken&)
{
    auto bar = std::make_shared<TickingProgressBar>();
    float width = 300;
    float height = 16;
    if (auto it = parameters.find(corvane::name_t("width")); it != parameters.end() && it->second.is_number())
        width = static_cast<float>(it->second.to_number());
    if (auto it = parameters.find(corvane::name_t("height")); it != parameters.end() && it->second.is_number())
        height = static_cast<float>(it->second.to_number());
    bar->SetFrame({0, 0, width, height});
    return std::make_shared<ProgressBarAdapter>(bar);
}

// The timer ids of the dialog's progress bar.
int s_nextTimerID = 0x464C5600;
} // namespace

FLVLoadDimDialog* FLVLoadDimDialog::pObject = nullptr;

FLVLoadDimDialog::FLVLoadDimDialog(model::FLVLoadDimDialogModel* model) : TarvelIlskDialog(model), m_model(model)
{
    pObject = this;
    const CuePointsModel* cuePoints = GetCuePointsModel();
    // Without a cue points model the longer limit applies.
    m_tickLimit = cuePoints && cuePoints->m_contentPathKind == VideoContentPathUtils::kLocal ? kLocalTickLimit
                                                                                             : kOtherTickLimit;
}

FLVLoadDimDialog::~FLVLoadDimDialog()
{
    // A newer dialog may have taken pObject over, so only the dialog it points to clears it.
    if (pObject == this)
        pObject = nullptr;
    // The timer is removed while m_progressBar is still held. The bar's callback captures this, so
    // it is emptied in case the shared bar lives on in other hands.
    StopTimer();
    if (auto* bar = dynamic_cast<TickingProgressBar*>(m_progressBar.get()))
        bar->notify = {};
    if (m_playerWnd)
        m_playerWnd->SetDialog(nullptr);
    m_progressBar.reset();
}

void FLVLoadDimDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = &DimPlayerPreviewAdapterFactory;
    map["progress_bar"] = &ProgressBarFactory;
}

void FLVLoadDimDialog::InitControls()
{
    m_progressBar = GetNode<UI_ProgressBar>("UI_FlvLoadDim_Progress");
    m_playerWnd = GetNode<DimAndCuePointPlayerWnd>("UI_FlvLoadDim_PLAYWINDOW").get();
    if (m_playerWnd) {
        m_playerWnd->SetDialog(this);
        m_playerWnd->InstallCallFunctionHandler();
        // The movie runs unseen.
        utils::ShowCtrl(*m_playerWnd, false);
        if (const CuePointsModel* model = GetCuePointsModel())
            m_playerWnd->Reload(*model);
    }
    if (m_progressBar)
        m_progressBar->SetProgress(0, static_cast<unsigned>(m_tickLimit));
    // The ticks come through the progress bar's timer.
    if (auto* bar = dynamic_cast<TickingProgressBar*>(m_progressBar.get())) {
        // The id is raised before use and is never the 0 that stands for no timer. The callback is
        // in place before the timer is installed, so the first tick already has a receiver.
        if (m_timerID == 0) {
            bar->notify = [this](int id) { return UI_DoTimerNotify(id); };
            m_timerID = ++s_nextTimerID;
        }
        bar->UI_InstallTimer(kTickSeconds, m_timerID);
    }
}

nubraui::ui::UI_SubView* FLVLoadDimDialog::GetTimerHost() const
{
    return m_progressBar.get();
}

bool FLVLoadDimDialog::UI_DoTimerNotify(int id)
{
    // After StopTimer m_timerID is 0, so an id of 0 has to be refused by its own test or it would
    // match a stopped dialog.
    if (id == 0 || id != m_timerID)
        return false;
    if (pObject)
        pObject->RealWork();
    return true;
}

void FLVLoadDimDialog::RealWork()
{
    if (m_timerID == 0)
        return;
    // The measuring player's reports of this tick.
    if (m_playerWnd)
        m_playerWnd->DeliverReplies();
    // A delivered reply can call Finish or OnError on this dialog, which zeroes the id; going on
    // would finish it a second time.
    if (m_timerID == 0)
        return;
    CuePointsModel* model = GetCuePointsModel();
    const bool parsed = model && model->ParseCuePointXML();
    // A negative width or height holds the end back even when cue points have been parsed; a size
    // of 0 counts as reported.
    if ((parsed || m_tickCount == m_tickLimit) && model && model->m_width >= 0 && model->m_height >= 0) {
        Finish(1);
        return;
    }
    if (m_progressBar)
        m_progressBar->SetProgress(static_cast<unsigned>(m_tickCount), static_cast<unsigned>(m_tickLimit));
    // With a limit of 4 the ticks see counts 0, 1, 2, 3 and 4, so the fifth one ends the wait. The
    // response is 1 even if no size arrived, so a caller has to look at the model's width and
    // height.
    if (m_tickCount < m_tickLimit) {
        ++m_tickCount;
    } else {
        Finish(1);
        ++m_tickCount;
    }
}

void FLVLoadDimDialog::StopTimer()
{
    // Finish, Cancel and the destructor may each come here for the same timer; the later calls do
    // nothing.
    if (m_timerID == 0)
        return;
    if (m_progressBar)
        m_progressBar->UI_RemoveTimer(m_timerID, false);
    m_timerID = 0;
}

void FLVLoadDimDialog::Finish(int response)
{
    StopTimer();
    SetResponse(response);
    Close();
}

void FLVLoadDimDialog::OnError()
{
    if (CuePointsModel* model = GetCuePointsModel())
        model->m_keepPreviousPath = true;
    Finish(0);
}

int DoFLVLoadDimDialog(CuePointsModel* model)
{
    if (!model)
        return 2;
    auto dialogModel = std::make_unique<model::FLVLoadDimDialogModel>(model);
    auto dialog = std::make_unique<FLVLoadDimDialog>(dialogModel.get());
    dialog->Launch(u"FlvLoadDim", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog holds a bare pointer to the dialog model, so it is destroyed first.
    dialog.reset();
    dialogModel.reset();
    // The 0 that OnError passes to Finish becomes 2 here, as does any other response but 1.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
