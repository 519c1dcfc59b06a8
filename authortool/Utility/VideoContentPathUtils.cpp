#include "Utility/VideoContentPathUtils.h"

#include <sys/stat.h>

#include "Utility/PathUtilities.h"
#include "Utility/URI.h"

namespace {

bool IsVideoPathSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The base up to and including its last "/"; the whole base without one.
CString FolderOf(const CString& base)
{
    // The slash stays in the result, so a name can be appended directly: "/m/show.fla" gives
    // "/m/".
    const int slash = base.ReverseFind(u'/');
    return slash < 0 ? base : base.Left(slash + 1);
}

bool HasThreeCharacterExtension(const CString& path)
{
    const int dot = path.ReverseFind(u'.');
    return dot >= 0 && path.GetLength() - dot - 1 == 3;
}

bool IsUriPath(const CString& path)
{
    CURI uri(path);
    return uri.IsValidURI() && uri.GetScheme() != CString(u"unknown");
}

bool IsColonPath(const CString& path)
{
    // The search starts at index 1, so "Disk:clip.flv" is a colon path and ":clip.flv" is not.
    return path.Find(u':', 1) > 0;
}

bool IsNetworkPath(const CString& path)
{
    return path.GetLength() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

bool FileExists(const CString& path)
{
    struct stat status {};
    return !path.IsEmpty() && ::stat(path.ToUtf8().c_str(), &status) == 0;
}

CString Joined(const CString& head, const CString& tail)
{
    CString result = head;
    ConcatenateFilepath(result, tail);
    return result;
}

// The local form of a URI path: without "file://" for the file scheme.
CString LocalFormOfUri(const CString& path)
{
    CURI uri(path);
    if (uri.IsOfType(CString(u"file")) && path.Left(7).CompareNoCase(u"file://") == 0)
        return path.Mid(7);
    return path;
}

bool EndsWithNoCase(const CString& path, const char16_t* suffix)
{
    const CString end(suffix);
    return path.GetLength() >= end.GetLength() && path.Right(end.GetLength()).CompareNoCase(end.Str().c_str()) == 0;
}

// Steps 2 to 4 of the stored form: true when the path took one of them.
bool SetAbsoluteForms(const CString& path, CString& shown, CString& full)
{
    // The URI test must come before the colon test: a URI has a colon after its scheme and would
    // otherwise be converted as a colon path.
    if (IsUriPath(path)) {
        shown = full = LocalFormOfUri(path);
        return true;
    }
    if (IsColonPath(path)) {
        shown = full = MacToUnix(path.Str().c_str());
        return true;
    }
    if ((!path.IsEmpty() && path[0] == u'/') || IsNetworkPath(path)) {
        shown = full = path;
        return true;
    }
    return false;
}

}  // namespace

void ConcatenateFilepath(CString& head, const CString& tail)
{
    // Drops one separator when both sides have one, but adds none when both lack it: "/m/" and
    // "/a" give "/m/a", while "/m" and "a" give "/ma".
    if (!head.IsEmpty() && !tail.IsEmpty() && IsVideoPathSeparator(head[head.GetLength() - 1]) && IsVideoPathSeparator(tail[0]))
        head = head.Left(head.GetLength() - 1);
    head += tail;
}

CString VideoContentPathUtils::RelativePathToAbsolutePath(const char16_t* pathText, const char16_t* relativeText,
                                                          bool& parentStep, const CString& base, bool& resolved,
                                                          bool& upward)
{
    const CString path(pathText ? pathText : u"");
    const CString relative(relativeText ? relativeText : u"");
    CString rel = relative;
    rel.Replace(u':', u'/');
    resolved = true;
    // This exit comes before parentStep is set, so callers must give it a value first.
    if (base.Find(u'/') < 0)
        return Joined(base, path);
    CString folder = FolderOf(base);
    const CString first = rel.Left(3);
    // Colons are slashes by now, so "..:clip.flv" is seen here as "../clip.flv".
    parentStep = first.CompareNoCase(u"..\\") == 0 || first.CompareNoCase(u"..:") == 0 ||
                 first.CompareNoCase(u"../") == 0;
    if (parentStep)
        upward = true;
    if (!rel.IsEmpty() && folder != relative && parentStep) {
        if (!HasThreeCharacterExtension(rel))
            return CString();
        // The parent steps climb from the movie's folder.
        CString steps = rel;
        steps.Replace(u'\\', u'/');
        CString joined;
        CreateFullPath(&joined, base, steps);
        return FileExists(joined) ? joined : CString();
    }
    // stat resolves a relative name against the process's working directory, so a match there wins
    // over a file beside the movie.
    if (rel.Find(u'/') >= 0 && FileExists(rel))
        return rel;
    if (HasThreeCharacterExtension(rel)) {
        CString joined = Joined(folder, rel);
        return FileExists(joined) ? joined : CString();
    }
    // Text without a three-character extension is not checked on disk: "clip" with base
    // "/m/show.fla" gives "/m/clip".
    return Joined(folder, path);
}

void VideoContentPathUtils::SetContentPath(const char16_t* pathText, const CString& base, bool& resolved,
                                           bool& upward, CString& shown, CString& full)
{
    const CString path(pathText ? pathText : u"");
    resolved = false;
    upward = false;
    shown = full = path;
    if (SetAbsoluteForms(path, shown, full) || path.IsEmpty())
        return;
    bool parentStep = false;
    // full comes back empty when a required file is missing, while shown keeps the stored text.
    full = RelativePathToAbsolutePath(path.Str().c_str(), path.Str().c_str(), parentStep, base, resolved, upward);
    shown = path;
}

void VideoContentPathUtils::OnEditChange(CString& edited, CString& shown, CString& full, const CString& base,
                                         bool& resolved, bool& upward)
{
    if (edited.IsEmpty()) {
        shown.Empty();
        full.Empty();
        return;
    }
    if (SetAbsoluteForms(edited, shown, full))
        return;
    // Copied because edited is about to be overwritten with the resolved path, which may be empty.
    const CString typed = edited;
    bool parentStep = false;
    edited = RelativePathToAbsolutePath(typed.Str().c_str(), typed.Str().c_str(), parentStep, base, resolved, upward);
    full = edited;
    shown = typed;
}

int VideoContentPathUtils::ProcessContentPath(const char16_t* pathText, const CString& base, int& kind, CString& url,
                                              CString& local)
{
    CString path(pathText ? pathText : u"");
    const bool video = EndsWithNoCase(path, u".flv") || EndsWithNoCase(path, u".f4v") ||
                       EndsWithNoCase(path, u".mp4") || EndsWithNoCase(path, u".m4v");
    if (!video) {
        kind = kNotVideo;
        return kind;
    }
    if (IsUriPath(path)) {
        url = local = path;
        kind = CURI(path).IsOfType(CString(u"file")) ? kLocal : kRemote;
        return kind;
    }
    kind = kLocal;
    if (IsColonPath(path)) {
        url = local = MacToUnix(path.Str().c_str());
    } else if (!path.IsEmpty() && path[0] == u'/') {
        url = CString(u"file://") + path;
        local = path;
    } else if (IsNetworkPath(path)) {
        url = local = path;
    } else {
        path.Replace(u':', u'/');
        url = local = CString(u"file://") + FolderOf(base) + path;
    }
    return kind;
}

CString VideoContentPathUtils::GetFullPathForPlayer(const CString& path, const CString& base)
{
    int kind = kLocal;
    CString url;
    CString local;
    if (!path.IsEmpty())
        ProcessContentPath(path.Str().c_str(), base, kind, url, local);
    CString edited = path;
    CString shown;
    CString full;
    bool resolved = false;
    bool upward = false;
    OnEditChange(edited, shown, full, base, resolved, upward);
    if (kind == kLocal && !full.IsEmpty() && full[0] == u'/')
        full = CString(u"file://") + full;
    return full;
}
