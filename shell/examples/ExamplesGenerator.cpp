#include "shell/examples/ExamplesGenerator.h"

#include <filesystem>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>

#include "AppFramework/SketchDoc.h"
#include "ImportExport/GifWriter.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/JPEGExport.h"
#include "ImportExport/PNGExport.h"
#include "mivrel/File.h"
#include "playerengine/BitBuffer.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "playerengine/AuthorSound.h"
#include "mivrel/String.h"
#include "Geometry/GraphicEffect.h"
#include "mivrel/Collections.h"

namespace kestoexamples {

namespace {

constexpr int kTwip = 20;  // twips per pixel

// A rectangle in pixels as twips (paths are in twips).
SRECT Px(int left, int top, int right, int bottom)
{
    return SRECT{left * kTwip, right * kTwip, top * kTwip, bottom * kTwip};
}

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    return fill;
}

// A gradient over the rectangle (pixels): the gradient square of 32768
// units mapped onto it (fill matrices are in twips).
SHAPE_FILL Gradient(uint8_t kind, int left, int top, int right, int bottom, uint32_t from, uint32_t to)
{
    SHAPE_FILL fill{};
    fill.style = kind;
    const int w = (right - left) * kTwip;
    const int h = (bottom - top) * kTwip;
    fill.matrix = MATRIX{static_cast<SFIXED>(w * 2), 0, 0, static_cast<SFIXED>(h * 2), left * kTwip + w / 2,
                         top * kTwip + h / 2};
    fill.gradCount = 2;
    fill.posArray[0] = 0;
    fill.posArray[1] = 255;
    fill.colorArray[0].all = from;
    fill.colorArray[1].all = to;
    return fill;
}

SHAPE_LINE Stroke(uint32_t argb, int twips)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = static_cast<int16_t>(twips);
    line.fill.color.all = argb;
    return line;
}


void AddRect(CPicShape* shape, const SRECT& r, const SHAPE_FILL* fill, const SHAPE_LINE* line = nullptr)
{
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &r);
    AddPath(shape, &path, fill, line);
}

void AddOval(CPicShape* shape, const SRECT& r, const SHAPE_FILL* fill, const SHAPE_LINE* line = nullptr)
{
    PATH path;
    PathInit(&path);
    PathMakeCircle(&path, &r);
    AddPath(shape, &path, fill, line);
}

// The drawing of the keyframe at `frame` (its loose shapes).
CPicShape* Drawing(CPicLayer* layer, int frame)
{
    return layer->FindFrame(frame);
}

// A layer on top of the page with keyframes of the given durations.
CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, const std::vector<int>& durations)
{
    auto* layer = new CPicLayer;
    page->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->SetName(name, false);
    for (int d : durations)
        layer->Create()->SetDuration(d);
    return layer;
}

// The page's first layer (a new document's "Layer 1"), renamed, with
// keyframes of the given durations.
CPicLayer* FirstLayer(CDocumentPage* page, const char16_t* name, const std::vector<int>& durations)
{
    CPicLayer* layer = page->GetContent()->GetLayerFromIndex(0);
    layer->SetName(name, false);
    layer->FindFrame(0)->SetDuration(durations[0]);
    for (size_t i = 1; i < durations.size(); ++i)
        layer->Create()->SetDuration(durations[i]);
    return layer;
}

CDocumentPage* AddSymbol(CSketchDoc& doc, const char16_t* name, int type)
{
    auto* page = new CDocumentPage(&doc);
    page->Create(&doc, true);
    page->SetSymbolType(type);
    page->SetLabel(name);
    CDocumentPage* last = doc.GetFirstSymbol();
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    doc.AddSymbol(page, last, false);
    return page;
}

// Two layers: a stroked rectangle that changes at a second keyframe, and a
// circle and a bar filled with gradients. Published uncompressed for
// version 10.
// Version 10 on its shipped player library: the document names its target,
// so that opening it never moves it to another player.
void TargetPlayer10(CSketchDoc& doc)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
}

void BuildShapes(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* back = FirstLayer(scene, u"Boxes", {12, 12});
    const SHAPE_FILL red = Solid(0xFFCC2222);
    const SHAPE_FILL blue = Solid(0xFF2255CC);
    const SHAPE_LINE black = Stroke(0xFF000000, 60);
    AddRect(Drawing(back, 0), Px(40, 40, 240, 160), &red, &black);
    AddRect(Drawing(back, 12), Px(60, 60, 300, 200), &blue, &black);

    CPicLayer* round = AddLayer(scene, u"Gradients", {24});
    const SHAPE_FILL radial = Gradient(SHAPE_FILL::fillRadialGradient, 320, 40, 500, 220, 0xFFFFFFFF, 0xFF118833);
    const SHAPE_FILL linear = Gradient(SHAPE_FILL::fillLinearGradient, 40, 260, 500, 340, 0xFFFFCC00, 0xFF993300);
    const SHAPE_LINE green = Stroke(0xFF004400, 40);
    AddOval(Drawing(round, 0), Px(320, 40, 500, 220), &radial, &green);
    AddRect(Drawing(round, 0), Px(40, 260, 500, 340), &linear);

    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A striped picture seen through a circle on a mask layer.
void BuildMask(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* content = FirstLayer(scene, u"Stripes", {1});
    const SHAPE_FILL colours[] = {Solid(0xFF3366CC), Solid(0xFFFFCC33)};
    CPicShape* stripes = Drawing(content, 0);
    for (int i = 0; i < 8; ++i)
        AddRect(stripes, Px(100 + 40 * i, 50, 140 + 40 * i, 350), &colours[i % 2]);

    CPicLayer* mask = AddLayer(scene, u"Window", {1});
    const SHAPE_FILL black = Solid(0xFF000000);
    AddOval(Drawing(mask, 0), Px(150, 75, 400, 325), &black);
    mask->SetClipper(true, true);
    TargetPlayer10(doc);
}

// A box movie clip with a drop shadow and a blur of 10 pixels, as the
// Properties panel's Filters section gives it. Version 10.
void BuildFilters(CSketchDoc& doc)
{
    CDocumentPage* box = AddSymbol(doc, u"Box", CDocumentPage::kMovieClip);
    const SHAPE_FILL red = Solid(0xFFCC2222);
    AddRect(Drawing(box->GetContent()->GetLayerFromIndex(0), 0), Px(-50, -25, 50, 25), &red);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Box", {1});
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(box);
    instance->SetBehavior(2);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = 275 * kTwip;
    at.ty = 200 * kTwip;
    instance->SetMatrix(&at);
    CDropShadowEffect shadow;
    CBlurEffect blur;
    blur.SetBlurX(10);
    blur.SetBlurY(10);
    CObList filters;
    filters.AddTail(&shadow);
    filters.AddTail(&blur);
    instance->ChangeGraphicEffectsList(&filters, false, false, -1, -1);
    TargetPlayer10(doc);
}

// A ball, a graphic symbol, moving across the stage in a classic tween.
void BuildTween(CSketchDoc& doc)
{
    CDocumentPage* ball = AddSymbol(doc, u"Ball", CDocumentPage::kGraphic);
    CPicLayer* ballLayer = ball->GetContent()->GetLayerFromIndex(0);
    const SHAPE_FILL orange = Solid(0xFFFF8800);
    const SHAPE_LINE brown = Stroke(0xFF663300, 40);
    AddOval(Drawing(ballLayer, 0), Px(-30, -30, 30, 30), &orange, &brown);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Ball", {20, 1});
    for (int frame : {0, 20}) {
        auto* instance = new CPicSymbol(false);
        layer->FindFrame(frame)->AddChild(instance, CPicObj::kLast);
        instance->Attach(ball);
        MATRIX at;
        MatrixIdentity(&at);
        at.tx = (frame == 0 ? 60 : 490) * kTwip;
        at.ty = 200 * kTwip;
        instance->SetMatrix(&at);
    }
    layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
}

// A small checkered picture (a bitmap item made in code) placed twice: as it
// is, and turned and enlarged. Published uncompressed for version 10 with
// the item's lossless setting.
void BuildBitmap(CSketchDoc& doc)
{
    constexpr int kSide = 16;
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, kSide, kSide, nullptr);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t colour = ((x / 4 + y / 4) & 1) ? 0xFF2255CC : 0xFFFFCC33;
            std::memcpy(pixels.bits + y * pixels.rowBytes + x * 4, &colour, 4);
        }
    // New media items name their content after the clock: a fixed clock
    // keeps the example's files the same each time it is written.
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    CMediaElem::s_clock = clock;
    item->compressionKind = CMediaBits::kLossless;

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Pictures", {1});
    const MATRIX placements[] = {
        {0x10000, 0, 0, 0x10000, 60 * kTwip, 60 * kTwip},
        // Turned by 30 degrees and three times as large.
        {0x29913, 0x18000, -0x18000, 0x29913, 300 * kTwip, 80 * kTwip},
    };
    for (const MATRIX& m : placements) {
        auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
        layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->matrix = m;
    }
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A tone made in code: a sine of `hz` for `samples` samples of 16-bit mono
// at the format's rate.
CAuthorSound MakeTone(uint16_t format, uint32_t samples, double hz)
{
    CAuthorSound tone;
    tone.format = format;
    tone.nSamples = samples;
    tone.dataLen = samples * 2;
    tone.samples = CSampleBuffer::Create(tone.dataLen);
    for (uint32_t i = 0; i < samples; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / samples;
        const auto v = static_cast<int16_t>(std::lround(9000 * fade * std::sin(2 * M_PI * hz * i / tone.Rate())));
        std::memcpy(tone.Data() + i * 2, &v, 2);
    }
    return tone;
}

CMediaSound* AddSound(CSketchDoc& doc, const char16_t* name, const CAuthorSound& tone)
{
    auto* sound = new CMediaSound;
    sound->SetLabel(name);
    sound->CreateSound(&doc, &tone);
    return sound;
}

CPicSymbol* PlaceSymbol(CPicLayer* layer, int frame, CDocumentPage* page, int behavior, const char16_t* name,
                        int x, int y)
{
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(frame)->AddChild(instance, CPicObj::kLast);
    instance->Attach(page);
    instance->SetBehavior(behavior);
    instance->SetInstanceName(name);
    MATRIX at;
    MatrixIdentity(&at);
    at.tx = x * kTwip;
    at.ty = y * kTwip;
    instance->SetMatrix(&at);
    return instance;
}

// Media in a movie: a car clip holding two named wheel clips, a four-state
// button that clicks when pressed, a chime started by the first keyframe
// (kept raw), a hum streamed with the timeline, an embedded video of
// synthetic frames, a star exported for scripts and a sign imported from
// another movie. Published uncompressed for version 10 (ActionScript 3, as
// every opened document).
void BuildMedia(CSketchDoc& doc)
{
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };

    CDocumentPage* wheel = AddSymbol(doc, u"Wheel", CDocumentPage::kMovieClip);
    const SHAPE_FILL black = Solid(0xFF222222);
    AddOval(Drawing(wheel->GetContent()->GetLayerFromIndex(0), 0), Px(-20, -20, 20, 20), &black);
    CDocumentPage* car = AddSymbol(doc, u"Car", CDocumentPage::kMovieClip);
    CPicLayer* body = car->GetContent()->GetLayerFromIndex(0);
    const SHAPE_FILL red = Solid(0xFFCC2222);
    AddRect(Drawing(body, 0), Px(-80, -40, 80, 10), &red);
    PlaceSymbol(body, 0, wheel, 2, u"front", 50, 10);
    PlaceSymbol(body, 0, wheel, 2, u"back", -50, 10);

    CDocumentPage* play = AddSymbol(doc, u"Play", CDocumentPage::kButton);
    CPicLayer* states = play->GetContent()->GetLayerFromIndex(0);
    states->FindFrame(0)->SetDuration(1);
    const uint32_t colours[] = {0xFF2255CC, 0xFF3377EE, 0xFF113399, 0xFF000000};
    for (int state = 0; state < 4; ++state) {
        if (state > 0)
            states->Create()->SetDuration(1);
        const SHAPE_FILL fill = Solid(colours[state]);
        AddRect(Drawing(states, state), Px(0, 0, 100, 40), &fill);
    }
    CPicLayer* clicks = AddLayer(play, u"Sounds", {2, 1, 1});
    CMediaSound* click = AddSound(doc, u"Click", MakeTone(0x06, 2205, 1200.0));
    clicks->FindFrame(2)->SetSound(click);
    clicks->FindFrame(2)->SetSoundSyncMode(CSoundFrameData::kEvent);

    CDocumentPage* star = AddSymbol(doc, u"Star", CDocumentPage::kMovieClip);
    const SHAPE_FILL gold = Solid(0xFFFFCC00);
    AddOval(Drawing(star->GetContent()->GetLayerFromIndex(0), 0), Px(-15, -15, 15, 15), &gold);
    CLinkageProps* exported = star->GetLinkageProps();
    exported->SetLinkageType(CLinkageProps::kExported);
    exported->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    exported->SetIdentifier(u"Star");

    CDocumentPage* sign = AddSymbol(doc, u"Sign", CDocumentPage::kMovieClip);
    CLinkageProps* imported = sign->GetLinkageProps();
    imported->SetLinkageType(CLinkageProps::kImported);
    imported->SetIdentifier(u"Sign");
    imported->SetURL(u"shared.swf", false);

    CMediaSound* chime = AddSound(doc, u"Chime", MakeTone(0x0A, 11025, 880.0));
    chime->exportCompression = CMediaSound::kRaw;
    chime->exportOptions = 0x0A;
    CMediaSound* hum = AddSound(doc, u"Hum", MakeTone(0x0E, 44100, 220.0));

    auto* video = new CMediaVideoStream(CMediaVideoStream::kSpark);
    video->SetLabel(u"Waves");
    for (int i = 0; i < 12; ++i) {
        // A small Spark picture header and a frame counter.
        const uint8_t frame[] = {0x00, 0x00, 0x84, static_cast<uint8_t>(i << 3), 0x05, 0x00, 0x00, 0x10};
        video->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1,
                      i == 0 ? CMediaVideoStream::kKeyFrame : CMediaVideoStream::kNoFlags);
    }
    video->width = 64;
    video->height = 48;
    video->CreateVideoStream(&doc);

    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* cars = FirstLayer(scene, u"Car", {12});
    PlaceSymbol(cars, 0, car, 2, u"car", 150, 300);
    CPicLayer* buttons = AddLayer(scene, u"Button", {12});
    PlaceSymbol(buttons, 0, play, 1, u"play", 400, 40);
    CPicLayer* imports = AddLayer(scene, u"Sign", {12});
    PlaceSymbol(imports, 0, sign, 2, u"sign", 450, 300);
    CPicLayer* videos = AddLayer(scene, u"Video", {12});
    auto* screen = static_cast<CPicVideoStream*>(video->MakePicObj());
    videos->FindFrame(0)->AddChild(screen, CPicObj::kLast);
    screen->SetInstanceName(u"waves");
    CPicLayer* chimes = AddLayer(scene, u"Chime", {12});
    chimes->FindFrame(0)->SetSound(chime);
    chimes->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kEvent);
    CPicLayer* hums = AddLayer(scene, u"Hum", {12});
    hums->FindFrame(0)->SetSound(hum);
    hums->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kStream);

    CMediaElem::s_clock = clock;
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// A text field of `type` at a point (pixels) in the first style of a new
// field, in the sans-serif fixture face at `points`.
CPicText* AddText(CPicLayer* layer, int type, const std::u16string& content, int x, int y, int width, int points)
{
    auto* text = new CPicText(0);
    text->SetTextType(type);
    CTextStyle& style = text->styles[size_t(text->glyphs[0].styleIndex)];
    style.StyleSetFont(u"NimbusSans-Regular");
    style.size = uint16_t(points * 20);
    style.bitmapSize = int16_t(points * 20);
    style.color.all = 0xFF202060;
    text->InsertValidWideChars(content.c_str(), int(content.size()), text->glyphs[0].styleIndex);
    text->frameRect = SRECT{0, width * 20, 0, points * 30};
    text->matrix = MATRIX{fixed1, 0, 0, fixed1, x * 20, y * 20};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
    return text;
}

// Texts in a movie: a static title in an embedded face, a selectable static
// line, a vertical column, a named dynamic text, an input
// field, an HTML text and an anti-aliased caption.
// Where the Import example's image files are made before the import: a
// folder of its own beside the root, moved into the document folder once
// the document is saved there (a folder document replaces what its folder
// held).
std::filesystem::path& ImportSourcesFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// Writes the three image files of the Import example into its "sources"
// folder: a flat, half-transparent PNG, a JPEG photo (a soft pattern of
// colours) and a GIF of three frames a tenth of a second each.
bool WriteImportSources(const std::filesystem::path& sources)
{
    std::filesystem::create_directories(sources);
    CBitBuffer alpha;
    if (!alpha.CreateBits(120, 80))
        return false;
    for (int32_t y = 0; y < alpha.height(); ++y)
        for (int32_t x = 0; x < alpha.width(); ++x)
            alpha.Row(y)[x] = 0x80004080;  // blue-green at half alpha, premultiplied
    alpha.SetHasAlpha(true);
    PNGExport png;
    if (!png.ExportFromBitBuffer(&alpha, CString::FromUtf8((sources / "alpha.png").string())))
        return false;

    CBitBuffer photo;
    if (!photo.CreateBits(160, 120))
        return false;
    for (int32_t y = 0; y < photo.height(); ++y)
        for (int32_t x = 0; x < photo.width(); ++x) {
            const auto r = static_cast<uint32_t>(128 + 127 * std::sin(x * 0.11));
            const auto g = static_cast<uint32_t>(128 + 127 * std::sin(y * 0.07 + x * 0.03));
            const auto b = static_cast<uint32_t>(128 + 127 * std::cos((x + y) * 0.05));
            photo.Row(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    JPEGExport jpeg(80, false);
    if (!jpeg.ExportFromBitBuffer(&photo, CString::FromUtf8((sources / "photo.jpg").string())))
        return false;

    SColorTable table{};
    table.n = 4;
    table.colors[0].all = 0xFFFF3300;
    table.colors[1].all = 0xFF33CC00;
    table.colors[2].all = 0xFF0033FF;
    table.colors[3].all = 0xFFFFFFFF;
    CBitBuffer frames[3];
    for (int i = 0; i < 3; ++i) {
        if (!frames[i].CreateBits(40, 40, 8, &table))
            return false;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                frames[i].Row8(y)[x] = static_cast<uint8_t>(x / 10 == i || y / 10 == i ? i : 3);
    }
    CFile file((sources / "anim.gif").u16string().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    GifStreamFile stream(&file);
    GifWriter writer(&stream);
    if (!writer.EncodeHeader(&frames[0], false, 3, true))
        return false;
    writer.transparentIndex = -1;
    writer.EncodeLoopCount(0);
    for (CBitBuffer& frame : frames)
        writer.WriteOpaqueFrame(&frame, 10);
    const bool written = writer.EncodeEnd();
    file.Close();
    return written;
}

// Images imported through the import dispatcher: a half-transparent PNG
// (stored lossless) and a JPEG photo (kept as its file's bytes) on one
// layer, an animated GIF as three keyframes of bitmaps on another. The
// image files lie in the example's "sources" folder, and the items name
// them relative to the document. Published uncompressed for version 10.
void BuildImport(CSketchDoc& doc)
{
    const std::filesystem::path& sources = ImportSourcesFolder();
    if (sources.empty() || !WriteImportSources(sources))
        return;
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* pictures = FirstLayer(scene, u"Pictures", {9});
    CPicLayer* animation = AddLayer(scene, u"Animation", {1});
    const struct {
        const char* file;
        CPicLayer* layer;
        MATRIX at;
    } files[] = {
        {"photo.jpg", pictures, {0x10000, 0, 0, 0x10000, 40 * kTwip, 40 * kTwip}},
        {"alpha.png", pictures, {0x10000, 0, 0, 0x10000, 140 * kTwip, 100 * kTwip}},
        {"anim.gif", animation, {0x10000, 0, 0, 0x10000, 400 * kTwip, 60 * kTwip}},
    };
    for (const auto& f : files) {
        CPicFrame* frame = f.layer->FindFrame(0);
        ImportFile(CString::FromUtf8((sources / f.file).string()), 2, scene, frame);
        // Every instance the file made, on every keyframe of its layer.
        for (CPicObj* key = f.layer->GetFirstChild(); key; key = key->GetNext())
            for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext()) {
                auto* instance = static_cast<CPicBitmap*>(child);
                if (!child->IsPicBitmap() || !instance->GetHeldBits())
                    continue;
                instance->Select(false, false);
                if (f.layer == pictures && instance->GetHeldBits()->GetLabel() != CString::FromUtf8(f.file))
                    continue;
                instance->matrix = f.at;
                CMediaBits* item = instance->GetHeldBits();
                CString source;
                item->GetSourceFilePath(source);
                if (!source.IsEmpty() && source.Find(u"sources/") != 0)
                    item->SetFullPathName((u"sources/" + CString::FromUtf8(f.file)).GetString(), false);
            }
    }
    CMediaElem::s_clock = clock;
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

void BuildText(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Texts", {1});
    AddText(layer, CPicText::textStatic, u"Hello, movie!", 40, 30, 400, 28);
    CPicText* selectable = AddText(layer, CPicText::textStatic, u"Select me", 40, 90, 300, 14);
    selectable->editFlags |= CPicText::kSelectableStatic;
    CPicText* vertical = AddText(layer, CPicText::textStatic, u"縦書き", 480, 30, 200, 20);
    for (CTextStyle& style : vertical->styles) {
        style.orientation = 1;
        style.ideographic = 1;
    }
    vertical->InvalChars(0, 0xffff);
    vertical->Compose(false);
    CPicText* score = AddText(layer, CPicText::textDynamic, u"Score: 0", 40, 140, 300, 16);
    score->instanceName = u"scoreField";
    CPicText* name = AddText(layer, CPicText::textInput, u"Your name", 40, 190, 300, 16);
    name->instanceName = u"nameField";
    name->maxLength = 24;
    CPicText* html = AddText(layer, CPicText::textDynamic, u"Bold <and> plain", 40, 240, 400, 16);
    html->editFlags |= CPicText::kRenderAsHTML | CPicText::kMultiline;
    CPicText* smooth = AddText(layer, CPicText::textStatic, u"Smooth caption", 40, 300, 400, 18);
    for (CTextStyle& style : smooth->styles)
        style.antiAlias.mode = 1;
    TargetPlayer10(doc);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// An ActionScript 3 movie of one frame: its script, and a rectangle of
// one colour; the hosted compiler makes its timeline's class.
void BuildOneFrameAS3(CSketchDoc& doc, const char16_t* script, uint32_t color, const SRECT& rect)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicLayer* layer = FirstLayer(scene, u"Layer 1", {1});
    layer->FindFrame(0)->Actions().SetActionText(script);
    const SHAPE_FILL fill = Solid(color);
    AddRect(Drawing(layer, 0), rect, &fill);
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
}

// The first frame traces and stops.
void BuildHelloAS3(CSketchDoc& doc)
{
    BuildOneFrameAS3(doc, u"trace(\"frame1\"); stop();", 0xFF33AA55, Px(200, 150, 350, 250));
}

// The first movie to test: a red rectangle, and a first frame that says
// hello in the Output panel.
void BuildHello(CSketchDoc& doc)
{
    BuildOneFrameAS3(doc, u"trace(\"hello\");", 0xFFFF0000, Px(175, 125, 375, 275));
}

struct Example {
    const char* name;
    std::function<void(CSketchDoc&)> build;
    // Runs once the document is saved in its folder.
    std::function<void(const std::filesystem::path& folder)> saved = {};
};

// The Import example's image files join its saved folder.
void MoveImportSources(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!ImportSourcesFolder().empty())
        std::filesystem::rename(ImportSourcesFolder(), folder / "sources", error);
}

const std::vector<Example>& Examples()
{
    static const std::vector<Example> examples = {
        {"Shapes", BuildShapes},
        {"Mask", BuildMask},
        {"Tween", BuildTween},
        {"Filters", BuildFilters},
        {"Bitmap", BuildBitmap},
        {"Media", BuildMedia},
        {"Text", BuildText},
        {"Import", BuildImport, MoveImportSources},
        {"HelloAS3", BuildHelloAS3},
        {"Hello", BuildHello},
    };
    return examples;
}

} // namespace

void AddPath(CPicShape* shape, PATH* path, const SHAPE_FILL* fill, const SHAPE_LINE* line)
{
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    SHAPE_LINE none;
    ShapeEmptyLine(&none);
    SHAPE_LINE lineCopy = line ? *line : none;
    const uint16_t lineIndex = line ? ShapeFindLine(&temp, &lineCopy) : 0;
    ShapeAddPath(&temp, path, lineIndex, 0, 0);
    if (fill) {
        SHAPE_FILL fillCopy = *fill;
        ShapePathFill(&temp, ShapeFindFill(&temp, &fillCopy), 1);
    }
    ShapeMerge(&temp, &shape->shape, 3);
    ShapeSimplify(&shape->shape);
    ShapeFree(&temp);
    PathFree(path);
}

std::vector<std::string> ExampleNames()
{
    std::vector<std::string> names;
    for (const Example& e : Examples())
        names.push_back(e.name);
    return names;
}

bool WriteExamples(const std::string& root, std::ostream& err)
{
    ObjectStoreClassInit();
    bool ok = true;
    for (const Example& e : Examples()) {
        const std::filesystem::path folder = std::filesystem::path(root) / e.name;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
        ImportSourcesFolder() = std::filesystem::path(root) / ("." + std::string(e.name) + "-sources");
        std::filesystem::remove_all(ImportSourcesFolder(), ignored);
        CSketchDoc doc;
        if (!doc.OnNewDocument()) {
            err << e.name << ": cannot make a new document\n";
            ok = false;
            continue;
        }
        if (doc.GetTotalProfiles() == 0)
            doc.AddProfile(u"Default");
        e.build(doc);
        doc.SetFolderFormat(true);
        // Titled as its file, as a saved document is: the profile's default
        // output names follow the title.
        doc.SetTitle(CString::FromUtf8(std::string(e.name) + ".xks"));
        const std::string path = (folder / (std::string(e.name) + ".xks")).string();
        if (!doc.WriteXKS(CString::FromUtf8(path))) {
            err << e.name << ": cannot save " << path << "\n";
            ok = false;
        } else if (e.saved) {
            e.saved(folder);
        }
        std::filesystem::remove_all(ImportSourcesFolder(), ignored);
        doc.FreeTransactions(0);
    }
    return ok;
}

} // namespace kestoexamples
