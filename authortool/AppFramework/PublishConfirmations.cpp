/*
 * Keeps the agreed paths per document in one static map shared by the three functions, comparing
 * paths as exact strings.
 */
#include "AppFramework/PublishConfirmations.h"

#include <map>
#include <set>

namespace kestopro {

namespace {

// Main thread only, as the documents are.
std::map<const CSketchDoc*, std::set<std::string>>& Confirmations()
{
    static std::map<const CSketchDoc*, std::set<std::string>> confirmations;
    return confirmations;
}

} // namespace

bool IsPublishOutsideConfirmed(const CSketchDoc* document, const std::string& path)
{
    const auto found = Confirmations().find(document);
    return document && found != Confirmations().end() && found->second.count(path) != 0;
}

void ConfirmPublishOutside(const CSketchDoc* document, const std::string& path)
{
    if (document)
        Confirmations()[document].insert(path);
}

void ForgetPublishConfirmations(const CSketchDoc* document)
{
    // The key is the bare address, so an entry left behind would answer for a later document
    // created at the same address.
    Confirmations().erase(document);
}

} // namespace kestopro
