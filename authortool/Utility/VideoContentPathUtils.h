// The content path of a video playback component (the video file or URL it
// plays) in the forms the dialogs show and store and the form the player
// loads, relative to the path of the movie being edited or previewed.
//
// Forms: a URI path (a valid URI with a scheme), a colon path (":" after the
// first character, a classic colon-separated path), an absolute path ("/"
// first), a network path (two backslashes first), else a relative path.
#pragma once

#include "mivrel/String.h"

// Appends `tail` to `head`, keeping one separator where head ends and tail
// begins with one ("/" or "\").
void ConcatenateFilepath(CString& head, const CString& tail);

class VideoContentPathUtils
{
public:
    // Kinds of ProcessContentPath.
    enum Kind : int { kLocal = 0, kNotVideo = 1, kRemote = 2 };

    // The file a relative content path names beside the movie `base`;
    // empty when a path that climbs or carries an extension names no
    // existing file. `parentStep` tells whether the path begins with a
    // parent step (then `upward` becomes true); `resolved` becomes true.
    static CString RelativePathToAbsolutePath(const char16_t* path, const char16_t* relative, bool& parentStep,
                                              const CString& base, bool& resolved, bool& upward);
    // The shown and full forms of a stored content path.
    static void SetContentPath(const char16_t* path, const CString& base, bool& resolved, bool& upward,
                               CString& shown, CString& full);
    // The forms of a path the user has just typed; a relative text is
    // replaced by its resolved form.
    static void OnEditChange(CString& edited, CString& shown, CString& full, const CString& base, bool& resolved,
                             bool& upward);
    // Classifies a content path: not video (1, url and local untouched),
    // a local file (0) or a remote address (2), with its URL and local forms.
    static int ProcessContentPath(const char16_t* path, const CString& base, int& kind, CString& url,
                                  CString& local);
    // The form the player loads: local paths as "file://" URLs.
    static CString GetFullPathForPlayer(const CString& path, const CString& base);

    static void SetSwfPath(const CString& path) { s_swfPath = path; }
    static void GetSwfPath(CString& path) { path = s_swfPath; }

private:
    static inline CString s_swfPath;
};
