// The outputs outside a document's folder that the user agreed to publish
// to since the document was opened. A document received from someone else
// may name any path in its profiles; each such path is asked about before
// the first publish there, and asked about again once the document is
// opened anew. Kept for the life of the document object, never saved.
#pragma once

#include <string>

class CSketchDoc;

namespace kestopro {

bool IsPublishOutsideConfirmed(const CSketchDoc* document, const std::string& path);
void ConfirmPublishOutside(const CSketchDoc* document, const std::string& path);
// Forgets every agreement of the document (on opening and on its end).
void ForgetPublishConfirmations(const CSketchDoc* document);

} // namespace kestopro
