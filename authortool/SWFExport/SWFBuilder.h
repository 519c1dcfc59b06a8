// The character ids of one export and its secondary tag stream.
//
// CSwfBuilder hands out character ids from 1 to 65535, one counter for the
// whole export (the movie and every clip body); the 65,536th character is
// refused, since SWF ids are 16 bits and a wrapped id would give two
// characters one id. It is also the trace target of every recorder of the
// export; its trace hook does nothing.
//
// CSwfWriter holds the counter and a secondary stream of tags: the init
// actions of imported clips, queued until the frame writer copies them into
// the movie after a frame's display list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "SWFExport/SRECORD.h"
#include "SWFExport/sdk/FSWFStream.h"
#include "mivrel/String.h"

class CMovieContext;

class CSwfWriter {
 public:
  // One block of init actions of a clip.
  struct InitClipRecord {
    uint16_t spriteId = 0;
    std::vector<uint8_t> actions;
    bool written = false;
  };

  explicit CSwfWriter(CMovieContext* context);
  virtual ~CSwfWriter();
  CSwfWriter(const CSwfWriter&) = delete;
  CSwfWriter& operator=(const CSwfWriter&) = delete;

  // Init, ResetStream and the third map emptied.
  void Initialize();
  // The next id back to 1, both queues and the maps emptied.
  void Init();
  void ResetStream();
  uint32_t GetStreamLength() const { return stream->Size(); }
  // Copies the stream and answers its size; 0 without a buffer.
  uint32_t CopyStreamToMemory(unsigned char* buffer) const;
  void ClearInitActionVectors(bool initClips, bool strings);
  void QueueInitClip(std::shared_ptr<InitClipRecord> record) { initClips.push_back(std::move(record)); }
  void QueueString(const CString& text) { strings.push_back(text); }
  // A DoInitAction tag in the stream for every queued block not yet written;
  // the block queue is emptied (the strings stay).
  void ExportSymbolInitClips();

  CMovieContext* context;
  uint16_t nextId = 1;

 private:
  std::unique_ptr<FSWFStream> stream;
  std::vector<std::shared_ptr<InitClipRecord>> initClips;
  std::vector<CString> strings;
  std::map<CString, int> namedIds;
  std::map<int, CString> idNames;
  std::map<CString, CString> classNames;
};

class CSwfBuilder : public SwfTraceSink {
 public:
  explicit CSwfBuilder(CMovieContext* context);
  ~CSwfBuilder() override;

  // The next id, from 1; the one after 65535 is refused: a message, then
  // CUserCanceledException ends the build.
  uint16_t NextId();
  // The id NextId would hand out (0 once every id is taken).
  uint16_t CurrentID() const { return writer.nextId; }
  void SetCurrentID(uint16_t id) { writer.nextId = id; }
  void Dump(const char* format, ...) override {}

  CSwfWriter writer;
};
