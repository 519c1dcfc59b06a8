// Stand-in for the scanner: the stack of source streams and the current
// line, which reports and debug scripts need. It reads no tokens. The
// scanner replaces this header.
#pragma once

#include "ASCompiler/shared/AsStream.h"
#include "Utility/FCollections.h"

class AsCompiler;

class AsScan {
public:
    // The compile context may be null (the editor's scanner).
    explicit AsScan(AsCompiler* context);
    ~AsScan();
    AsScan(const AsScan&) = delete;
    AsScan& operator=(const AsScan&) = delete;

    // Deletes every stream.
    void ClearStreamStack();
    // Takes the stream; records it as a debug script when the context asks
    // for debug data and the stream is marked for it.
    void PushStream(AsStream* stream);
    // Drops the top stream without deleting it.
    void PopStream();

    // The top stream, or null.
    AsStream* GetCurrentStream() const;
    // Of the top stream; 0 without one.
    int GetLineNumber() const;
    int GetModuleNumber() const;
    int GetStreamCount() const { return m_streams.GetCount(); }

    // No target paths are scanned while set.
    bool suppressPaths = false;
    // Open "#initclip" blocks.
    int initClipDepth = 0;

private:
    AsCompiler* m_context;
    FArray<AsStream*> m_streams;
};
