/*
 * Refuses AVI and MPEG files, and for an FLV file either checks its signature or reads it into a
 * new library item whose instance it places on the target.
 */
#include "ImportExport/standin/ImportSteps.h"

#include <cstdio>
#include <memory>

#include "ImportExport/ImportedItems.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"

namespace {

CString ImportStepFileName(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

} // namespace

namespace UImportFile {

bool Import_AVIFile(const CString&, int, CPicShape*)
{
    return false;
}

bool Import_MPGFile(const CString&, int, CPicShape*)
{
    return false;
}

bool Import_FLVFile(const CString& path, int, CPicShape* target, CString& name, bool)
{
    // Without a target nothing is imported: the answer is whether the first three bytes are FLV,
    // and name is left alone. A file shorter than three bytes gives false.
    if (!target) {
        std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
        if (!file)
            return false;
        char head[3] = {};
        const bool flv = std::fread(head, 1, 3, file) == 3 && head[0] == 'F' && head[1] == 'L' && head[2] == 'V';
        std::fclose(file);
        return flv;
    }
    CSketchDoc* doc = target->OwnerDoc();
    if (!doc)
        return false;
    auto item = std::make_unique<CMediaVideoStream>();
    int codec = 0;
    if (!item->ImportFLV(doc, path.GetString(), &codec, false, true, false))
        return false;
    item->SetLabel(ImportStepFileName(path));
    item->CreateVideoStream(doc);
    // The unique_ptr deletes the item on the early return above; it lets go here, before the item
    // joins the library, so the item outlives this function.
    CMediaVideoStream* video = item.release();
    importeditems::JoinLibrary(video);
    name = video->GetLabel();
    CPicObj* instance = video->MakePicObj();
    if (!instance)
        return false;
    target->AddChild(instance, CPicObj::kLast);
    instance->Select(true, false);
    return true;
}

} // namespace UImportFile
