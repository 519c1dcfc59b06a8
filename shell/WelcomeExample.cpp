/*
 * Builds a small drawing through the document model and saves it as a document folder. The parent
 * folders come first, then the object store and a new document, then the stage settings, and last
 * three layers with one path each. Sizes are given in pixels and scaled to twips as the shapes are
 * made.
 */
#include "shell/WelcomeExample.h"

#include "shell/examples/ExamplesGenerator.h"

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"

#include <filesystem>
#include <system_error>

namespace kestopro {

namespace {

constexpr int kTwip = 20;

// The arguments run left, top, right, bottom, but SRECT is filled as left, right, top, bottom. The
// example's rectangle 100, 100, 200, 150 becomes 2000, 4000, 2000, 3000.
SRECT Pixels(int left, int top, int right, int bottom)
{
    return SRECT{left * kTwip, right * kTwip, top * kTwip, bottom * kTwip};
}


SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.color.all = argb;
    return fill;
}

// A layer on top of the scene with one keyframe; its drawing.
CPicShape* AddLayer(CSketchDoc& doc, const char16_t* name)
{
    auto* layer = new CPicLayer;
    doc.GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->SetName(name, false);
    return layer->Create();
}

} // namespace

bool WriteWelcomeExample(const std::u16string& path)
{
    std::error_code error;
    // A bare file name has no parent path; made absolute, it has a folder to create below.
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return false;
    // A folder that already exists is no error, so a second run passes this step.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    ObjectStoreClassInit();
    CSketchDoc doc(CSketchDoc::kActionScript3);
    if (!doc.OnNewDocument())
        return false;
    // Titled after its file, so that the profile's default output names
    // read "Welcome.swf".
    doc.SetTitle(CString(file.filename().u16string()));
    doc.SetPaperBounds(Pixels(0, 0, kWelcomeStageWidth, kWelcomeStageHeight));
    // The rate is fixed point with 16 fraction bits: 24 frames a second is stored as 1572864.
    doc.SetFrameRate(24 << 16);
    SRGB white{};
    white.all = 0xFFFFFFFFu;
    doc.SetBackgroundColor(white);
    doc.SetUnitType(5);   // rulers in pixels

    const SHAPE_FILL red = Solid(kWelcomeRectColor);
    PATH rect;
    PathInit(&rect);
    const SRECT rectTwips = Pixels(kWelcomeRect[0], kWelcomeRect[1], kWelcomeRect[2], kWelcomeRect[3]);
    PathMakeRect(&rect, &rectTwips);
    // Each new layer goes on top, so the order of these calls is the stacking order, with the line
    // uppermost.
    kestoexamples::AddPath(AddLayer(doc, u"Rectangle"), &rect, &red, nullptr);

    const SHAPE_FILL blue = Solid(kWelcomeOvalColor);
    PATH oval;
    PathInit(&oval);
    const SRECT ovalTwips = Pixels(kWelcomeOval[0], kWelcomeOval[1], kWelcomeOval[2], kWelcomeOval[3]);
    PathMakeCircle(&oval, &ovalTwips);
    kestoexamples::AddPath(AddLayer(doc, u"Oval"), &oval, &blue, nullptr);

    SHAPE_LINE black;
    ShapeEmptyLine(&black);
    black.thickness = 2 * kTwip;
    black.fill.color.all = 0xFF000000u;
    PATH line;
    PathInit(&line);
    // In twips the line runs from 1600, 6000 to 9400, 6800.
    const SPOINT from{kWelcomeLine[0] * kTwip, kWelcomeLine[1] * kTwip};
    const SPOINT to{kWelcomeLine[2] * kTwip, kWelcomeLine[3] * kTwip};
    PathAddPoint(&line, &from, 0, 0, 2);
    PathAddPoint(&line, &to, 0, 0, 2);
    // An open line has a stroke and no fill, the reverse of the two shapes before it.
    kestoexamples::AddPath(AddLayer(doc, u"Line"), &line, nullptr, &black);

    doc.SetFolderFormat(true);
    // The result is held so that the document is closed after a failed save too.
    const bool saved = doc.OnSaveDocument(file.u16string().c_str());
    doc.OnCloseDocument(true);
    return saved;
}

} // namespace kestopro
