// The data types the stage puts on and takes from the system clipboard and
// drags, and the temporary files that clipboard images are imported from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDocumentPage;
class TransactionDescriptor;

namespace stageclipboard {

// The stage's objects as a clipboard document in memory.
inline constexpr char kKestoNativeDrawingDataType[] = "Kesto11Picture";
// The selection drawn as a PNG image.
inline constexpr char kPNG[] = "kUTTypePNG";
// Vector artwork of other applications (read only).
inline constexpr char kCorvaneMereth[] = "kUTTypePDF";
// Steps copied from the History panel: a 4-byte count, then each step's
// clip record.
inline constexpr char kHistoryDataType[] = "KsHd";
// What the library and components panels drag.
inline constexpr char kKestoDragContainerDataType[] = "kClipboard_KestoDragContainer";

// A private temporary file holding `data`, named after `baseName` in the
// system temporary folder: always a new file (created exclusively, mode
// 0600, never through a link), so that a file planted under the name is
// never imported. Empty when `data` is empty or the file cannot be
// written; the caller removes the file.
std::string CreateTempFile(const char* baseName, const std::vector<uint8_t>& data);

// The History steps of a "KsHd" payload. The count is bounded by the bytes
// present (a step's record takes at least one byte); false for a payload
// that is short, states more steps than it can hold, or has a damaged
// record. A record's script counts as written by this process only when
// its record says so (see TransactionDescriptor::ReadClipFile).
bool ReadHistorySteps(const std::vector<uint8_t>& payload, std::vector<TransactionDescriptor>& steps);
// The "KsHd" payload of History steps, as ReadHistorySteps reads it: the
// number of steps (4 bytes, little-endian), then each step's clip record.
std::vector<uint8_t> WriteHistorySteps(const std::vector<const TransactionDescriptor*>& steps);
// The clipboard text put beside a "KsHd" payload: each step's script
// followed by "\r". The stage's Paste runs that text for several steps, so
// a payload whose text is any other counts as not copied in this session.
std::u16string HistoryStepsText(const std::vector<const TransactionDescriptor*>& steps);

// Runs a step's script on a page; true when it ran. The script host
// installs its runner while it lives; without one nothing runs.
using ScriptRunner = std::function<bool(const TransactionDescriptor& step, CDocumentPage* page)>;
ScriptRunner SetScriptRunner(ScriptRunner runner);
const ScriptRunner& GetScriptRunner();

} // namespace stageclipboard
