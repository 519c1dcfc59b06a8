// "ZNXMovieModule" 6.0: where the import goes, and the document's stage
// colour, size (twips) and frame rate (whole frames per second).
#pragma once

#include "ZNXTypes.h"

struct ZNXPlugInTarget {
    void* page;
    void* layer;
    void* frame;
    void* group; // when importToGroup
    void* mediaBits;
    bool importToLibrary;
    bool importToGroup;
    bool updatingMediaBits;
    bool showUI;
};

class ZNXMovieModule {
public:
    virtual int GetPlugInTarget(ZNXPlugInTarget& target) = 0;
    virtual int SetBackgroundColor(const ZNXColor& color) = 0;
    virtual int SetMovieSize(unsigned long width, unsigned long height) = 0;
    virtual int GetMovieSize(unsigned long& width, unsigned long& height) = 0;
    virtual int GetFrameRate(unsigned long& rate) = 0;
    virtual int SetFrameRate(unsigned long rate) = 0;
    virtual int GetScreenMode(unsigned long& mode) = 0;
    virtual ~ZNXMovieModule() = default;
};
