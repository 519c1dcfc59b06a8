/*
 * Handles the named calls that report on a video being measured, each carrying its data as XML
 * text in one string argument. HandleCall sorts them by name: metadata is gathered in this
 * object's own fields, errors and the end of play go to the listener, and cue point text is put
 * into the listener's model for a later parse. Publish then copies the gathered fields to that
 * model, so metadata accumulates here across calls and the model receives the latest state.
 */
#include "ImportExport/DimReplies.h"

#include <cstdlib>
#include <string>

#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"
#include "Utility/XmlReader.h"

namespace tarvel {

namespace {

// The message of a call read as the children of a "message" element.
class Message
{
public:
    // The text may hold several sibling elements, while an XML document needs a single root, hence
    // the wrapping element. If the result does not load, `m_read` stays false and every Get fails,
    // so callers need no separate check.
    explicit Message(const CString& text)
    {
        const std::u16string whole =
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<message>" + std::u16string(text.View()) + u"</message>";
        m_read = m_reader.Initialize(false, nullptr) && m_reader.LoadXmlBuffer(whole.c_str(), nullptr, nullptr);
    }
    // False when the element is not there (or the message did not read).
    bool Get(const char16_t* name, CString& out)
    {
        // `out` is written only on success, so a caller's earlier value survives a missing
        // element.
        CXmlNode* root = m_read ? m_reader.GetRootNode() : nullptr;
        CXmlNode* node = root ? root->GetChildNode(name, 0) : nullptr;
        if (!node)
            return false;
        out = CString(node->GetContent());
        return true;
    }

private:
    CXmlReader m_reader;
    bool m_read = false;
};

// Decimal text as an integer: a leading number, else 0.
int32_t LeadingInteger(const CString& text)
{
    // strtoll stops at the first character that is not a digit, so "320.5" gives 320. Numbers too
    // large even for 64 bits come back as its extreme values, which the clamps below bring into
    // range: "3000000000" becomes 2147483647.
    const std::string utf8 = text.ToUtf8();
    const long long value = std::strtoll(utf8.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The first non-empty text wins, and later messages cannot replace it. An empty element leaves the
// field open for a later one.
void FillOnce(CString& field, Message& message, const char16_t* name)
{
    CString text;
    if (field.IsEmpty() && message.Get(name, text))
        field = text;
}

struct ErrorRow {
    const char16_t* status;
    const char* text;  // null: nothing in the Output panel
};

// A status without a row here has no effect in HandleCall: no output line and no OnError. "Cancel"
// has a row so that the listener is told although nothing is printed.
const ErrorRow kErrors[] = {
    {u"Cancel", nullptr},
    {u"NetStream.Play.StreamNotFound",
     "$$$/IDS_NETSTREAM_PLAY_STREAMNOTFOUND=NetStream.Play.StreamNotFound : Corvane Kesto tried to play a live or "
     "recorded stream that does not exist. Source can't be found."},
    {u"NetStream.Play.FileStructureInvalid",
     "$$$/IDS_NETSTREAM_PLAY_FILESTRUCTUREINVALID=NetStream.Play.FileStructureInvalid : Corvane Kesto cannot import "
     "files that have invalid file structures."},
    {u"NetStream.Play.NoSupportedTrackFound",
     "$$$/IDS_NETSREAM_PLAY_NOSUPPORTEDTRACKFOUND=NetStream.Play.NoSupportedTrackFound : Failed to detect any "
     "supported tracks. If there aren't any supported video, audio or data tracks found, you might not be able to "
     "playback this file."},
};

} // namespace

// Absent elements leave their fields alone, so a partial message keeps what earlier ones set.
// Size, duration and frame rate follow the latest message, while the codec and AVC fields keep
// their first non-empty text.
void DimReplies::ReadMetadata(const CString& text)
{
    Message message(text);
    CString value;
    if (message.Get(u"width", value))
        m_width = LeadingInteger(value);
    if (message.Get(u"height", value))
        m_height = LeadingInteger(value);
    FillOnce(m_videoCodecID, message, u"videocodecid");
    FillOnce(m_audioCodecID, message, u"audiocodecid");
    FillOnce(m_avcProfile, message, u"avcprofile");
    FillOnce(m_avcLevel, message, u"avclevel");
    if (message.Get(u"duration", value))
        m_duration = value;
    if (message.Get(u"videoframerate", value))
        m_videoFrameRate = value;
}

// Copies every field, empty ones included, so whatever the model held in them is overwritten.
void DimReplies::Publish(CuePointsModel& model) const
{
    model.m_avcLevel = m_avcLevel;
    model.m_avcProfile = m_avcProfile;
    model.m_videoCodecID = m_videoCodecID;
    model.m_audioCodecID = m_audioCodecID;
    model.m_duration = m_duration;
    model.m_videoFrameRate = m_videoFrameRate;
    model.m_width = m_width;
    model.m_height = m_height;
}

// Returns 1 only when the first argument is missing, null or not a string; a null listener, a
// wrong argument count and an unknown name all return 0.
int DimReplies::HandleCall(const CString& name, const QXAFunctionArgList& arguments, DimReplyListener* listener)
{
    if (arguments.empty() || !arguments.front() || arguments.front()->m_kind != CQXAFunctionArg::kString)
        return 1;
    const CString text = arguments.front()->m_text;
    if (!listener)
        return 0;
    CuePointsModel* model = listener->GetCuePointsModel();
    if (!text.IsEmpty()) {
        const std::u16string_view function = name.View();
        const auto is = [function](std::u16string_view listed) { return function.compare(listed) == 0; };
        const bool listed = is(u"isReady") || is(u"onError") || is(u"onStatusHandler") ||
                            is(u"onCuepoints") || is(u"onCuepointsXMP");
        // Leaves before Publish, so a listed call with extra arguments changes nothing in the
        // model.
        if (listed && arguments.size() != 1)
            return 0;
        if (is(u"isReady")) {
            ReadMetadata(text);
        } else if (is(u"onError")) {
            Message message(text);
            CString status;
            if (message.Get(u"status", status)) {
                for (const ErrorRow& row : kErrors) {
                    if (status.CompareNoCase(row.status) != 0)
                        continue;
                    if (row.text) {
                        CStringZ line;
                        line.LoadString(row.text);
                        kestoprocore::trace::TraceHost::Get().AppendLine(std::u16string(line.GetString()), false);
                    }
                    listener->OnError();
                    break;
                }
            }
        } else if (is(u"onStatusHandler")) {
            Message message(text);
            CString status;
            if (message.Get(u"status", status) && status.CompareNoCase(u"NetStream.Play.Stop") == 0)
                listener->Finish(1);
        } else if (is(u"onCuepoints")) {
            // Once XMP cue points have arrived, the flag makes this branch ignore plain ones. In
            // the other order the XMP text replaces the plain text, so XMP wins either way unless
            // the plain text was already parsed.
            if (model && !model->m_xmpCuePoints) {
                m_cuePointXML = text;
                model->m_cuePointXML = text;
            }
        } else if (is(u"onCuepointsXMP")) {
            if (model) {
                model->m_xmpCuePoints = true;
                m_cuePointXML = text;
                model->m_cuePointXML = text;
            }
        }
    }
    // Reached for unknown names and empty text too. The listener's OnError and Finish have already
    // run by now, so they do not see this copy yet, and `model` has to stay valid through them.
    if (model)
        Publish(*model);
    return 0;
}

} // namespace tarvel
