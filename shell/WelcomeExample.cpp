#include "shell/WelcomeExample.h"

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"

#include <filesystem>
#include <system_error>

namespace kestopro {

namespace {

// A layer named `name` on top of the scene, holding one filled oval (twips).
void AddOvalLayer(CSketchDoc& doc, const char16_t* name, const SRECT& rect, uint32_t fill, uint32_t line)
{
    auto* layer = new CPicLayer;
    doc.GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->SetName(name, false);
    CPicFrame* frame = layer->Create();
    auto* oval = new CPicOval;
    frame->AddChild(oval, CPicObj::kLast);
    oval->rect = rect;
    oval->closePath = true;
    ShapeEmptyLine(&oval->stroke);
    oval->stroke.thickness = 40;
    oval->stroke.fill.color.all = line;
    oval->fill = SHAPE_FILL{};
    oval->fill.color.all = fill;
    oval->UpdatePrimitiveShape();
}

} // namespace

bool WriteWelcomeExample(const std::u16string& path)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return false;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    ObjectStoreClassInit();
    CSketchDoc doc(CSketchDoc::kActionScript3);
    if (!doc.OnNewDocument())
        return false;
    doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
    doc.SetFrameRate(24 << 16);
    SRGB sky{};
    sky.all = 0xFFBFE3F7u;
    doc.SetBackgroundColor(sky);
    AddOvalLayer(doc, u"Hill", SRECT{-2000, 13000, 5200, 11000}, 0xFF4C9A3Cu, 0xFF2F6B24u);
    AddOvalLayer(doc, u"Sun", SRECT{7600, 9600, 900, 2900}, 0xFFFFD23Fu, 0xFFE8A317u);
    doc.SetFolderFormat(true);
    const bool saved = doc.OnSaveDocument(file.u16string().c_str());
    doc.OnCloseDocument(true);
    return saved;
}

} // namespace kestopro
