/*
 * Hands out the character ids of an export and gathers the init actions of clips in a tag stream
 * of their own. Blocks are queued first, ExportSymbolInitClips turns them into tags, and
 * CopyStreamToMemory then copies the result out. Starting over with Initialize restarts the ids
 * and drops queues and stream together.
 */
#include "SWFExport/SWFBuilder.h"

#include <cstring>

#include "SWFExport/MBUILDER.h"
#include "mivrel/Exceptions.h"

CSwfWriter::CSwfWriter(CMovieContext* owner) : context(owner), stream(std::make_unique<FSWFStream>()) {}

CSwfWriter::~CSwfWriter() = default;

void CSwfWriter::Initialize() {
  Init();
  ResetStream();
  classNames.clear();
}

void CSwfWriter::Init() {
  nextId = 1;
  ClearInitActionVectors(true, true);
  namedIds.clear();
  idNames.clear();
}

void CSwfWriter::ResetStream() { stream = std::make_unique<FSWFStream>(); }

uint32_t CSwfWriter::CopyStreamToMemory(unsigned char* buffer) const {
  if (!buffer)
    return 0;
  stream->WriteToMemory(buffer);
  return stream->Size();
}

void CSwfWriter::ClearInitActionVectors(bool clearInitClips, bool clearStrings) {
  if (clearInitClips)
    initClips.clear();
  if (clearStrings)
    strings.clear();
}

void CSwfWriter::ExportSymbolInitClips() {
  for (const auto& record : initClips) {
    // Records are shared, so one queued twice is met twice here; the mark set after the first
    // write keeps it to a single tag.
    if (record->written)
      continue;
    FSWFStream body;
    body.WriteWord(record->spriteId);
    for (uint8_t byte : record->actions)
      body.WriteByte(byte);
    // DoInitAction is never taken in the short form, whatever its length.
    stream->AppendTag(59, body.Size(), &body);
    record->written = true;
  }
  initClips.clear();
}

CSwfBuilder::CSwfBuilder(CMovieContext* context) : writer(context) { writer.Initialize(); }

CSwfBuilder::~CSwfBuilder() = default;

uint16_t CSwfBuilder::NextId() {
  if (writer.nextId == 0) {
    // Every id from 1 to 65535 is taken.
    if (writer.context)
      writer.context->DisplayMessage(
          "$$$/IDS_MBUILD_TOO_MANY_CHARACTERS=Couldn't complete the operation because the movie has more than "
          "65535 symbols, shapes, texts and other characters.");
    AfxThrowUserCanceledException();
  }
  // Handing out 65535 wraps the counter to 0, which the next call reads as "no ids left".
  return writer.nextId++;
}
