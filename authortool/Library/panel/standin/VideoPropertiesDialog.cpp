/*
 * Names a video item and, when the video is new, puts it into the library. The model's constructor
 * picks the starting name, the dialog copies edits into it as they happen, and ValidateAndApply
 * either renames the item or adds it, depending on whether an existing video was given. Without a
 * library controller the model keeps its name unset and applying fails.
 */
#include "Library/panel/standin/VideoPropertiesDialog.h"
#include "AppFramework/SketchDocModel.h"

#include <memory>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocLibrary.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/MediaVideoStream.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"

namespace tarvel::model {

namespace {

constexpr int kEditCreateVideo = 247;

// "Video N" with the first N free at the top level.
CString VideoPropertiesDefaultName(const TVectorOfLibraryItems& items)
{
    // Counts up from 1 until a name is free: with "Video 1" and "Video 2" taken at the top level,
    // the third pass returns "Video 3".
    for (int n = 1;; ++n) {
        CStringZ candidate;
        candidate.ReplaceInString("$$$/IDS_FMTSTR_VIDEO_0=Video @0", n);
        CString name = candidate;
        if (TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, items, false, nullptr))
            return name;
    }
}

} // namespace

VideoPropertiesModel::VideoPropertiesModel(CSketchDoc* document, CMediaVideoStream* video,
                                           CMediaVideoStream* existing)
    : DialogModel(document), m_video(video), m_new(!existing)
{
    CLibraryController* controller = document ? LibraryOf(*document).GetLibraryController() : nullptr;
    if (!video || !controller)
        return;
    if (m_new)
        m_name = VideoPropertiesDefaultName(controller->GetItems());
    else
        video->GetNameForLibrary(m_name);
}

bool VideoPropertiesModel::ValidateAndApply()
{
    CLibraryController* controller = m_document ? LibraryOf(*m_document).GetLibraryController() : nullptr;
    if (!m_video || !controller)
        return false;
    if (!m_new) {
        CString current;
        m_video->GetNameForLibrary(current);
        // An unchanged name succeeds without calling the rename, so closing with OK leaves no step
        // behind.
        return m_name == current ||
               LibraryItemModel::SetLibraryItemName(m_document, m_video, m_name) == LibraryItemModel::kRenamed;
    }
    CString name = m_name;
    if (!LibraryItemModel::IsUsableItemName(name)) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_LIB_NAMEUNUSABLE=The name ^Q@0^Q cannot be used. Please use a different name.",
                             name);
        SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOk, false);
        return false;
    }
    // Checks against the top level because the video is added there below. The fourth argument is
    // true here but false in the search for a default name, which expects to meet taken names.
    if (!TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, controller->GetItems(), true, nullptr))
        return false;
    {
        // The block ends the transaction before the list is invalidated. Label and parent are set
        // before Add, so the item enters the library already named and placed.
        CLibraryTransaction step(ModelOf(m_document), kEditCreateVideo);
        m_video->SetLabel(name);
        m_video->CreateVideoStream(ModelOf(m_document));
        m_video->SetParentID(kNoParentID);
        controller->Add(m_video);
    }
    // The video is now in the library, so applying again takes the rename branch and cannot add it
    // twice.
    m_new = false;
    controller->InvalidateItemList(false);
    DocumentOf(*m_document).SetModifiedFlag(true);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void VideoPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
}

void VideoPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
}

int DoVideoPropertiesIlskDialog(CSketchDoc* document, CMediaVideoStream* video, CMediaVideoStream* existing)
{
    if (!document || !video)
        return 2;
    auto model = std::make_unique<model::VideoPropertiesModel>(document, video, existing);
    auto dialog = std::make_unique<VideoPropertiesIlskDialog>(model.get());
    dialog->Launch(u"VideoProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    // Any response other than 1 becomes 2. After a cancel a new video has been neither added nor
    // deleted here, so it is still the caller's to deal with.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
