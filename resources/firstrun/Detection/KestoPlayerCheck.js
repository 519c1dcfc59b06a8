// The player check of pages published by Kesto Pro: finds the version of
// the browser's plug-in for SWF movies, if it has one, from the plug-in's
// description (its first "major.minor" and the revision after it).

function kestoPlayerVersion() {
  var types = navigator.mimeTypes || [];
  for (var i = 0; i < types.length; ++i) {
    var type = types[i];
    if (!type || !type.enabledPlugin || !/(^|,)\s*swf\s*(,|$)/i.test(type.suffixes || ""))
      continue;
    var found = /(\d+)[.,](\d+)(?:\s*[rd.,]\s*(\d+))?/.exec(type.enabledPlugin.description || "");
    if (found)
      return [parseInt(found[1], 10), parseInt(found[2], 10), parseInt(found[3] || "0", 10)];
  }
  return null;
}

// Whether that player is at least major.minor.revision.
function kestoPlayerAtLeast(major, minor, revision) {
  var version = kestoPlayerVersion();
  if (!version)
    return false;
  if (version[0] !== major)
    return version[0] > major;
  if (version[1] !== minor)
    return version[1] > minor;
  return version[2] >= revision;
}
