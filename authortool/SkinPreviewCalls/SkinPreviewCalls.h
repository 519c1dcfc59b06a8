// The calls the skin chooser sends to its preview player, which plays the
// skin loader movie: invoke requests (a function name and its text or
// number arguments, as XML) answered through the movie's script interface,
// and, for the older skin family, a movie variable and functions called by
// name. The readers of the two replies stand beside the requests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mivrel/String.h"

namespace tarvel::dialogs {

// The player a preview scripts: the chooser's preview control, or a test
// double. Texts go to it as UTF-8.
class SkinPreviewPlayer {
public:
    virtual ~SkinPreviewPlayer() = default;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual void CallFunction(const std::string& name) = 0;
    // False when no reply came.
    virtual bool CallFunction2(const std::string& request, std::string& reply) = 0;
    // Plays a movie of the application's resources.
    virtual void LoadResourceMovie(const std::u16string& name) {}
};

struct InvokeArgument {
    enum Kind { kString, kNumber };
    Kind kind;
    CString text;
};

// "<invoke name="f"/>" without arguments, else "<invoke name="f">
// <arguments>...</arguments></invoke>" with "<string>" and "<number>"
// elements; the name and the argument texts are escaped, so a text cannot
// add elements of its own.
CString InvokeRequest(const CString& name, const std::vector<InvokeArgument>& arguments = {});
// "&", "<", ">" and both quotation marks as entities.
CString EscapeXmlText(const CString& text);

// The requests of the skin loader movie.
CString LoadRequest(const CString& url);
CString HideRequest();
// The colour without its first character, after "0x"; the alpha as it is.
CString SetColorRequest(const CString& color, const CString& alpha);
CString GetColorMeRequest();
CString GetDimensionsRequest();

// The colour query's answer: exactly "<true/>".
bool IsTrueReply(const std::string& reply);
// The size query's answer: an "object" holding at least two "property"
// elements, of which the first two each name a size ("minWidth" or
// "width", "minHeight" or "height") in their "id" and hold exactly one
// "number". True once both were read; a size read before a failing
// property keeps its value. The number is the text's leading decimal
// integer (0 without digits).
bool ReadDimensionsReply(const CString& reply, int* width, int* height);

// Each does nothing (or answers false) without a player.
void SetVariable(SkinPreviewPlayer* player, const CString& name, const CString& value);
void CallFunction(SkinPreviewPlayer* player, const CString& name);
void CallVoidFunctionAS3(SkinPreviewPlayer* player, const CString& request);
bool CallBooleanFunctionAS3(SkinPreviewPlayer* player, const CString& request);
bool CallGetDimensionsFunctionAS3(SkinPreviewPlayer* player, int* width, int* height);

} // namespace tarvel::dialogs
