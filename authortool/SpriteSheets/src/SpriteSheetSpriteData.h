// The sources of a sprite sheet's frames: a symbol page of the library, a
// symbol instance on the stage, a bitmap item of the library, a bitmap
// instance on the stage. The packer, its packed frames and the script frame
// object see every source through this one interface: its frame range,
// where its content changes, its bounds over a range of frames, whether a
// frame needs the live stage to be drawn faithfully, its names, its
// registration point, and how one of its frames is drawn.
//
// Sources are made by the Create factories only and held by shared
// pointers. Page sources and bitmap item sources keep their objects loaded
// (a content use, an item use) for their life; the two instance kinds keep
// plain pointers, so an instance must outlive its sources.
#pragma once

#include <memory>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CDocumentModel;
class CDocumentPage;
class CDraw;
class CMediaBits;
class CPicBitmap;
class CPicPage;
class CPicSymbol;
class IStagePlayer;

// The marker of an empty bounds edge (the smallest 32-bit integer).
inline constexpr SCOORD kSpriteBoundsEmpty = static_cast<SCOORD>(0x80000000);

class SpriteSheetSpriteData {
public:
    virtual ~SpriteSheetSpriteData() = default;

    // The first frame asked for (0-based, may be negative) and the end frame
    // asked for (exclusive; negative for up to the last frame).
    virtual int BeginFrame() const { return 0; }
    virtual void BeginFrame(int) {}
    virtual int EndFrame() const { return 1; }
    virtual void EndFrame(int) {}
    // The frames actually used: [ClippedBeginFrame, ClippedEndFrame).
    virtual int ClippedBeginFrame() const { return 0; }
    virtual int ClippedEndFrame() const { return 1; }
    // The first frame after `frame` at which the content may change.
    virtual int NextChange(int frame) const { return frame + 1; }
    // The union of the content bounds of frames first..last (both
    // included), in twips; every edge kSpriteBoundsEmpty when empty.
    virtual void GetBounds(SRECT& bounds, int first, int last) const = 0;
    // The frame can be drawn faithfully by the live stage only.
    virtual bool RequiresZuzorArodPreview(int frame) const { return true; }
    // The text the packer sorts sources by, and the name the data file shows.
    virtual CString GetSortingName() const = 0;
    virtual CString GetSpriteName() const = 0;
    // The object the source was made of, which tells one source's frames
    // from another's.
    virtual const void* GetDatavisitor() const = 0;
    // Frame numbers belong in frame names.
    virtual bool FramesAreMeaningful() const { return true; }
    // The registration point in pixels from the top-left corner of `bounds`.
    virtual void GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const { x = y = 0; }
    // Draws the frame set as the context's frame with the program's
    // renderer.
    virtual void Draw(CDraw& draw) const = 0;
    // Adds one frame at a matrix (twips) to the sheet the live stage builds.
    virtual void Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const = 0;

    // Null when the arguments make no source: a null object, a page whose
    // timeline is not loaded, an instance that shows no symbol page.
    static std::shared_ptr<SpriteSheetSpriteData> Create(CDocumentPage* page, int beginFrame, int endFrame);
    static std::shared_ptr<SpriteSheetSpriteData> Create(CPicSymbol* instance, int beginFrame, int endFrame,
                                                         const CString& name);
    static std::shared_ptr<SpriteSheetSpriteData> Create(CDocumentModel* document, CMediaBits* item);
    static std::shared_ptr<SpriteSheetSpriteData> Create(CPicBitmap* instance, const CString& name);
};

// The two kinds that show a timeline over a range of its frames.
class TimelineSpriteData : public SpriteSheetSpriteData {
public:
    TimelineSpriteData(int beginFrame, int endFrame) : beginFrame(beginFrame), endFrame(endFrame) {}

    int BeginFrame() const override { return beginFrame; }
    void BeginFrame(int frame) override { beginFrame = frame; }
    int EndFrame() const override { return endFrame; }
    void EndFrame(int frame) override { endFrame = frame; }
    // The begin below 0 is 0; an end below 0 or past the timeline is the
    // timeline's frame count.
    int ClippedBeginFrame() const override;
    int ClippedEndFrame() const override;
    // The timeline's next change (16000 without a timeline).
    int NextChange(int frame) const override;

protected:
    // The timeline shown, or null.
    virtual CPicPage* Timeline() const = 0;
    // The clipped end when there is no timeline.
    virtual int EndWithoutTimeline() const = 0;

    int beginFrame;
    int endFrame;
};

// A symbol page of the library, its own timeline.
class DocumentPageData : public TimelineSpriteData {
public:
    DocumentPageData(CDocumentPage* page, int beginFrame, int endFrame);
    ~DocumentPageData() override;
    DocumentPageData(const DocumentPageData&) = delete;
    DocumentPageData& operator=(const DocumentPageData&) = delete;

    void GetBounds(SRECT& bounds, int first, int last) const override;
    bool RequiresZuzorArodPreview(int frame) const override;
    CString GetSortingName() const override;
    CString GetSpriteName() const override;
    const void* GetDatavisitor() const override { return page; }
    void GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const override;
    void Draw(CDraw& draw) const override;
    void Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const override;

    CDocumentPage* Page() const { return page; }

private:
    CPicPage* Timeline() const override;
    int EndWithoutTimeline() const override { return -1; }

    CDocumentPage* page;
    CDocumentModel* document;
};

// A symbol instance on the stage: the timeline of the symbol it shows,
// placed by its matrix, colour effect, blend mode and filters.
class PicSymbolData : public TimelineSpriteData {
public:
    PicSymbolData(CPicSymbol* instance, int beginFrame, int endFrame, const CString& name);

    void GetBounds(SRECT& bounds, int first, int last) const override;
    bool RequiresZuzorArodPreview(int frame) const override;
    CString GetSortingName() const override { return name; }
    CString GetSpriteName() const override { return name; }
    const void* GetDatavisitor() const override { return instance; }
    void GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const override;
    void Draw(CDraw& draw) const override;
    void Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const override;

    CPicSymbol* Instance() const { return instance; }

private:
    CPicPage* Timeline() const override;
    int EndWithoutTimeline() const override { return endFrame; }

    CPicSymbol* instance;
    CString name;
};

// A bitmap item of the library: one frame, drawn through a private bitmap
// instance.
class MediaBitsData : public SpriteSheetSpriteData {
public:
    MediaBitsData(CDocumentModel* document, CMediaBits* item);
    ~MediaBitsData() override;
    MediaBitsData(const MediaBitsData&) = delete;
    MediaBitsData& operator=(const MediaBitsData&) = delete;

    void GetBounds(SRECT& bounds, int first, int last) const override;
    CString GetSortingName() const override;
    CString GetSpriteName() const override;
    const void* GetDatavisitor() const override { return item; }
    bool FramesAreMeaningful() const override { return false; }
    void Draw(CDraw& draw) const override;
    void Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const override;

    CMediaBits* Item() const { return item; }

private:
    CMediaBits* item;
    CPicBitmap* bitmap;
    CDocumentModel* document;
};

// A bitmap instance on the stage: one frame.
class PicBitmapData : public SpriteSheetSpriteData {
public:
    PicBitmapData(CPicBitmap* instance, const CString& name);

    void GetBounds(SRECT& bounds, int first, int last) const override;
    CString GetSortingName() const override { return name; }
    CString GetSpriteName() const override { return name; }
    const void* GetDatavisitor() const override { return instance; }
    bool FramesAreMeaningful() const override { return false; }
    void Draw(CDraw& draw) const override;
    void Draw(IStagePlayer* player, int frame, const MATRIX& matrix) const override;

    CPicBitmap* Instance() const { return instance; }

private:
    CPicBitmap* instance;
    CString name;
};
