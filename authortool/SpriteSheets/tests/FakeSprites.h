// Sources and formats of the sprite sheet tests: a source of rectangles of
// one colour per frame (no document needed), a data format that lists the
// frames it is given, and an image writer that keeps what it was handed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "ImageExport/Exporter.h"
#include "Renderer/Draw.h"
#include "SpriteSheets/src/DataLayoutPluginManager.h"
#include "SpriteSheets/src/PackedFrame.h"
#include "SpriteSheets/src/SpriteSheetSpriteData.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "playerengine/BitBuffer.h"

namespace spritesheettest {

// One frame: its bounds (twips) and the colour that fills them (0: nothing
// drawn).
struct FakeFrame {
    // The order is xmin, xmax, ymin, ymax, not left, top, right, bottom.
    SRECT bounds;
    uint32_t colour;
};

// Answers each query from its own list of frames, so a test decides bounds and pixels directly. A
// frame of colour 0 still counts in GetBounds though Draw leaves it blank, which gives an empty
// frame with a size.
class FakeSprite : public SpriteSheetSpriteData {
public:
    // Inside the parentheses the names mean the parameters, so each member is moved from its
    // argument.
    FakeSprite(std::string name, std::vector<FakeFrame> frames) : name(std::move(name)), frames(std::move(frames)) {}

    int ClippedBeginFrame() const override { return 0; }
    // One past the last frame: three frames give 0 to 3. GetBounds, by contrast, includes its
    // `last`.
    int ClippedEndFrame() const override { return static_cast<int>(frames.size()); }
    // Every frame may change.
    int NextChange(int frame) const override { return frame + 1; }
    void GetBounds(SRECT& out, int first, int last) const override
    {
        // This marker is what the caller gets when no frame of the range exists.
        out = SRECT{kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty};
        bool any = false;
        for (int f = first; f <= last && f < static_cast<int>(frames.size()); ++f) {
            // Tested before the cast, which would turn a negative number into a huge index.
            if (f < 0)
                continue;
            const SRECT& r = frames[static_cast<size_t>(f)].bounds;
            if (!any) {
                // The first rectangle replaces the marker instead of being joined with it, or the
                // marker's value would enter the minimum and maximum.
                out = r;
                any = true;
            } else {
                // Joining {0, 200, 0, 200} with {100, 400, -40, 100} gives {0, 400, -40, 200}.
                out = SRECT{std::min(out.xmin, r.xmin), std::max(out.xmax, r.xmax), std::min(out.ymin, r.ymin),
                            std::max(out.ymax, r.ymax)};
            }
        }
    }
    bool RequiresZuzorArodPreview(int) const override { return false; }
    // A test sets sortingName to sort a sprite apart from its shown name; left empty, the name
    // serves for both.
    CString GetSortingName() const override { return CString::FromUtf8(sortingName.empty() ? name : sortingName); }
    CString GetSpriteName() const override { return CString::FromUtf8(name); }
    // The object's own address, so two sprites with equal frames still differ here.
    const void* GetDatavisitor() const override { return this; }
    void Draw(CDraw& draw) const override
    {
        // The frame comes from the drawing context, so the caller has to set it there before
        // calling.
        const int f = draw.GetFrame();
        // The range checks must come first, as they guard the index. Returning here precedes
        // PathInit, so there is no path to free.
        if (f < 0 || f >= static_cast<int>(frames.size()) || frames[static_cast<size_t>(f)].colour == 0)
            return;
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &frames[static_cast<size_t>(f)].bounds);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        // Takes the packed value whole, alpha included.
        fill.color.all = frames[static_cast<size_t>(f)].colour;
        draw.DrawPath(&path, nullptr, &fill);
        PathFree(&path);
    }
    void Draw(IStagePlayer*, int, const MATRIX&) const override {}

    std::string name;
    std::string sortingName;
    std::vector<FakeFrame> frames;
};

// Frames of w x h pixels at the origin, one colour each.
inline std::shared_ptr<FakeSprite> Sprite(const std::string& name, int w, int h, std::vector<uint32_t> colours)
{
    std::vector<FakeFrame> frames;
    // A pixel is 20 twips: 10 x 5 pixels become {0, 200, 0, 100}. All frames share the size, and
    // the number of colours is the number of frames.
    for (uint32_t colour : colours)
        frames.push_back(FakeFrame{SRECT{0, w * 20, 0, h * 20}, colour});
    return std::make_shared<FakeSprite>(name, std::move(frames));
}

// Lists each frame as "name frame x y w h rotated".
class ListingFormat : public SpriteSheet::IExport {
public:
    ListingFormat(const char16_t* id, std::vector<std::u16string> features) : features(std::move(features))
    {
        identifier = CString(id);
        // Built from the identifier, which therefore has to be set first.
        displayName = CString(u"Listing ") + identifier;
        extension = CString(u"txt");
        // Replaces the UTF-16 that IExport starts with.
        encoding = CString(SpriteSheet::c_str_UTF8Encoding);
    }
    bool FeatureIsSupported(const CString& name) override
    {
        // Names must match exactly, case included; with an empty list no feature is supported.
        for (const auto& f : features)
            if (f == name.Str())
                return true;
        return false;
    }
    bool StartExport(TexturePacker* packer, CString& text) override
    {
        // The packer holds the image's name only while it writes the data file, so this line also
        // shows that the call came at that time.
        text += CString(u"image ") + packer->GetImageFileName() + CString(u"\n");
        return true;
    }
    bool ExportFrame(const SpriteSheetFrame& frame, bool trimming, CString& text) override
    {
        int x = 0, y = 0, w = 0, h = 0;
        frame.GetPackedLocation(x, y, w, h);
        // A frame without packing data is listed as not rotated.
        const bool rotated = frame.Packed() && frame.Packed()->IsRotated(trimming);
        // Rotated frame 0 of "a" at 10, 0 with size 20 x 30 gives "a 0 10 0 20 30 rotated".
        text += CString::FromUtf8(frame.GetSpriteName().ToUtf8() + " " + std::to_string(frame.FrameNumber()) + " " +
                                  std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                                  std::to_string(h) + (rotated ? " rotated" : "") + "\n");
        return true;
    }
    bool FinishExport(TexturePacker*, CString& text) override
    {
        text += CString(u"end\n");
        return true;
    }
    void Cleanup() override { ++cleanups; }

    std::vector<std::u16string> features;
    // Lets a test count how often the format was told to clean up.
    int cleanups = 0;
};

// Keeps a copy of the sheet it is handed; fails when told to.
class KeepingExporter : public CImageExporter {
public:
    bool ExportFromBitBuffer(CBitBuffer* buffer, const CString& path) override
    {
        // The count and path are recorded before the failure check, so refused writes show up too;
        // the sizes below then keep their earlier values.
        ++writes;
        paths.push_back(path);
        if (fail)
            return false;
        // Only the size and depth are kept. Neither the pixels nor the pointer outlives the call.
        width = buffer->width();
        height = buffer->height();
        depth = buffer->depth();
        return true;
    }
    // Without the dot, which the packer puts between base path and extension.
    CString FileExtension() override { return CString(u"img"); }
    int ColorDepth() override { return colourDepth; }
    SRGB BackgroundColor() override
    {
        SRGB c;
        c.all = background;
        return c;
    }
    bool UseAlphaChannel() override { return alpha; }

    // Tests change these between exports to steer the sheet's format; the defaults describe a
    // 32-bit sheet with alpha on a clear background.
    int colourDepth = 32;
    uint32_t background = 0;
    bool alpha = true;
    bool fail = false;
    int writes = 0;
    std::vector<CString> paths;
    int width = 0, height = 0, depth = 0;
};

}  // namespace spritesheettest
