// The instance side of compiled clip items: making, listing, counting,
// replacing and deleting their instances (CPicSwf).
#include <algorithm>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaInstances_p.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "revozodod/NumberText.h"

namespace {

// The library name of the video playback component whose parameters change
// when its script version moves past 2.
constexpr char16_t kSwfVideoPlaybackName[] = u"VUDUvavaror";

// The attached instances that show `item` and lie on a page.
std::vector<CPicSwf*> SwfPagePlacedInstances(const std::vector<CPicSwf*>& list, const CSwfPage* item)
{
    // Returns a separate list, so a caller can delete or detach the instances found without
    // disturbing its own iteration.
    std::vector<CPicSwf*> found;
    for (CPicSwf* instance : list)
        if (instance->GetSwfPage() == item && instance->OwnerPage())
            found.push_back(instance);
    return found;
}

// The video playback conversion: "contentPath" becomes "source", "skin" is
// cleared and "volume" goes from percent to a fraction.
void RewriteVideoPlaybackParameters(CPropertyInstance& parameters)
{
    for (NameValueInfo& parameter : parameters.m_instanceProps.m_params) {
        const CString key = parameter.GetVariableOrName();
        if (key == CString(u"contentPath")) {
            // An empty variable stays empty and only the name changes, so the parameter keeps the
            // form in which it identifies itself.
            if (!parameter.m_variable.IsEmpty())
                parameter.m_variable = CString(u"source");
            parameter.m_name = CString(u"source");
        } else if (key == CString(u"skin")) {
            parameter.m_value.SetValue(CString());
        } else if (key == CString(u"volume")) {
            double volume = 0;
            // "80" is divided to 0.8 and then formatted as text. A value that does not parse as a
            // number is left as it was.
            if (revozodod::utility::StringToNumber(parameter.m_value.GetValue().Str(), volume,
                                                   revozodod::utility::kAllowBlanks))
                parameter.m_value.SetValue(
                    CString(revozodod::utility::NumberToString(volume / 100.0, 1, 2, 0, 31).c_str()));
        }
    }
    // Runs even when no parameter matched, so each call marks the parameters as changed.
    parameters.m_instanceProps.UpdateChangeVersion();
}

}  // namespace

CPicObj* CSwfPage::MakePicObj()
{
    return MakeInstance();
}

CPicSwf* CSwfPage::MakeInstance()
{
    // Turns the integer exception of a failed package load into a null result; exceptions of other
    // types pass through to the caller.
    try {
        if (!ProcessDeferredSwcLoadAS3())
            return nullptr;
    } catch (int) {
        return nullptr;
    }
    auto* instance = new CPicSwf;
    instance->Attach(this);
    return instance;
}

void CSwfPage::AttachInstance(CPicSwf* instance)
{
    // Null and already listed instances are ignored, so an instance is listed once and counts once
    // in GetUsageForLibrary.
    if (instance && std::find(m_instances.begin(), m_instances.end(), instance) == m_instances.end())
        m_instances.push_back(instance);
}

void CSwfPage::RemoveInstance(CPicSwf* instance)
{
    std::erase(m_instances, instance);
}

int CSwfPage::GetUsageForLibrary() const
{
    int count = 0;
    for (CPicSwf* instance : SwfPagePlacedInstances(m_instances, this)) {
        // Not null, because SwfPagePlacedInstances keeps only instances that have an owner page.
        CDocumentPage* page = instance->OwnerPage();
        if (!page->IsTemporary() && !CDocumentModel::IsInTrash(page))
            ++count;
    }
    return count;
}

void CSwfPage::ReplaceInstances(CLibraryItem* other)
{
    auto* media = dynamic_cast<CMediaElem*>(other);
    CSwfPage* to = media ? media->GetCSwfPagePtr() : nullptr;
    // Anything other than a different compiled clip item ends the call silently, with the
    // instances unchanged.
    if (!to || to == this)
        return;
    // The conversion needs the known name on both items and a step from exactly 2 to something
    // higher: 2 to 3 converts, 3 to 3 does not.
    const bool videoPlayback = GetLabel() == CString(kSwfVideoPlaybackName) &&
                               to->GetLabel() == CString(kSwfVideoPlaybackName) && GetActionScriptVersion() == 2 &&
                               to->GetActionScriptVersion() > 2;
    // Iterates over a copy, because instances leave this item's list as they are moved to the
    // other one.
    const std::vector<CPicSwf*> instances = m_instances;
    for (CPicSwf* instance : instances) {
        CDocumentPage* page = instance->OwnerPage();
        if (!page || page->IsTemporary())
            continue;
        mediainstances::AsLibraryStep(instance, [to, videoPlayback](CPicSwf* i) {
            i->Detach();
            i->Attach(to);
            // The rewrite comes before SynchronizeParameters, so the synchronising step already
            // meets "source" and not the old "contentPath".
            if (videoPlayback)
                RewriteVideoPlaybackParameters(i->GetPropertyInstance());
            i->GetPropertyInstance().SynchronizeParameters();
        });
    }
}

void CSwfPage::DeleteInstances(bool undoable)
{
    // Instances without an owner page are left out, so they are not cleared here.
    mediainstances::ClearInstances(SwfPagePlacedInstances(m_instances, this), undoable);
}
