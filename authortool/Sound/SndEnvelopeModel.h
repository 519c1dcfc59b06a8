// The model behind the sound envelope editor of a frame's sound: the two
// waveform panes with the volume envelope over each, the time ruler with
// the in and out markers between them, zooming and the preset effects.
// Positions in the sound count samples at 44.1 kHz whatever its rate;
// levels run from 0 to 32768 in the frame's record and in pixels above the
// bottom of an envelope area here. The model never changes the frame or the
// sound: the editor reads the envelope and the in and out points back.
#pragma once

#include <cstdint>

#include "playerengine/Sound.h"

class CAuthorSound;
class CPicFrame;
class CSketchDoc;

template <class T>
struct PointT {
    T x = 0;
    T y = 0;
};

template <class T>
struct RectT {
    T x = 0;
    T y = 0;
    T w = 0;
    T h = 0;
    // Left and top edges inside, right and bottom outside; an empty area
    // holds nothing.
    bool Contains(const PointT<T>& p) const { return w > 0 && h > 0 && p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

class SndEnvelopeModel {
public:
    static constexpr int kMaxPoints = 8;
    static constexpr int kToEnd = 1073741823;
    enum HitMode { kNoHit = 0, kChannel1 = 1, kChannel2 = 2, kInMarker = 3, kOutMarker = 4 };
    enum Effect { kNone, kLeftChannel, kRightChannel, kFadeLeftToRight, kFadeRightToLeft, kFadeIn, kFadeOut, kCustom };

    explicit SndEnvelopeModel(RectT<float> view);
    virtual ~SndEnvelopeModel() = default;

    // ----- Set-up ----------------------------------------------------------------
    // Takes the frame's sound, in and out points, zoom level, envelope,
    // number, span and sync mode, and the document's frame rate (12 frames
    // a second without one). Nothing for a null frame.
    void Init(CPicFrame* frame, CSketchDoc* doc, int loops, signed char frameDisplay);
    void SetSound(CAuthorSound* sound, CAuthorSound* drawSound);
    void SetEnvelope(const SoundEnvelope& envelope) { CalcPoints(envelope); }
    void GetEnvelope(SoundEnvelope* envelope) const { CalcEnvelope(envelope); }
    void SetLoops(int count) { loops = static_cast<short>(count); }
    void SetInOut(int in, int out);
    void SetFrameState(int number, int rate) { frameNumber = number; frameRate = rate; }
    void SetSyncSound(signed char sync) { syncSound = sync != 0; }
    void SetNumFrames(int count) { numFrames = count; }
    void SetFrameDisplay(bool frames) { frameDisplay = frames; }

    // ----- Positions and pixels -----------------------------------------------------
    // Each answers 0 while no sound has filled the zoom table.
    int CalcXPosition(int pos) const;
    int Duration44ToPixels(int64_t duration) const;
    int CalcDuration44(int pixels) const;
    int CalcSoundWidth() const;
    int64_t GetWorkingDuration44() const;
    int64_t GetSoundLength44() const;
    int GetZoomLevel() const { return zoomLevel; }
    bool ZoomUp();
    bool ZoomDown();
    bool CanZoomUp() const { return zoomLevel > 0; }
    bool CanZoomDown() const { return zoomLevel < 8; }
    int GetSoundIn() const { return soundIn; }
    int GetTrueSoundOut() const { return soundOut; }
    void ResetInOut();
    void AdjustEnvelopeToSoundIn(int delta);

    // ----- Editing ----------------------------------------------------------------------
    // The mouse-down classifier: which pane or marker `p` (view pixels) hits.
    bool ValidatePoint(PointT<float> p);
    void NormalizePoint(PointT<float>& p) const;
    int EnvelopeHitTest(PointT<float>& p, signed char* isNew, PointT<float>& offset);
    // -1 when `index` is past 7 or 8 points exist.
    int AddEnvelopePoint(int index, PointT<float>& p);
    void SetEnvelopePoint(int index, PointT<float>& p);
    int RemoveEnvelopePoint(int index);
    void CalcSoundMarkerRect(int pos, RectT<float>& rect) const;
    void FixupInOutPoints();

    // ----- Effects --------------------------------------------------------------------------
    void GetEnvelopeFromEffect(int effect, SoundEnvelope* envelope) const;
    int GetEffectFromEnvelope(const SoundEnvelope& envelope) const;

    // ----- Fields -----------------------------------------------------------------------------
    int hitMode = kNoHit;
    int* activeLevels = nullptr;
    int* otherLevels = nullptr;
    RectT<float> activeRect, otherRect;
    RectT<float> viewRect;
    RectT<float> channel1Area, channel2Area, rulerArea;
    RectT<float> dragRect;
    RectT<float> inMarkerRect, outMarkerRect;
    int pointCount = 0;
    int marks[kMaxPoints] = {};
    int levels1[kMaxPoints] = {};
    int levels2[kMaxPoints] = {};
    RectT<float> envelope1Rect, envelope2Rect;
    int handleSize = 7;
    bool frameDisplay = false;
    int scroll = 0;
    int soundIn = 0;
    int soundOut = 0;
    short loops = 0;
    int selectedPoint = -1;
    int frameNumber = 0;
    int frameRate = 0xC0000;
    bool syncSound = false;
    int numFrames = 0;
    int64_t samplesPerPixel[9] = {};
    int zoomLevel = 2;
    CAuthorSound* sound = nullptr;
    CAuthorSound* drawSound = nullptr;
    float markerGrabOffset = 0;

private:
    void CalcPoints(const SoundEnvelope& envelope);
    void CalcEnvelope(SoundEnvelope* envelope) const;
    int64_t Spp() const { return samplesPerPixel[zoomLevel]; }
    int64_t Duration() const;
};
