/*
 * Decides whether an imported image belongs to a numbered series by deriving the next file's name
 * and probing both files. ShouldImportAsSequence gets that path from NextPath, which applies
 * NextName to the last path component, and asks the user only when both files exist and read as
 * visible still images.
 */
#include "AppFramework/ImportSequence.h"


#include "AppFramework/SketchView.h"
#include "ImportExport/ImportFile.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "revozodod/FileSupport.h"

bool NextName(const CString& name, CString& next)
{
    const std::u16string& text = name.Str();
    const size_t dot = text.rfind(u'.');
    // A leading dot does not start an extension, so ".5" is all stem and its successor is ".6".
    const bool hasExtension = dot != std::u16string::npos && dot > 0;
    std::u16string stem = hasExtension ? text.substr(0, dot) : text;
    const std::u16string extension = hasExtension ? text.substr(dot) : std::u16string();
    size_t start = stem.size();
    while (start > 0 && stem[start - 1] >= u'0' && stem[start - 1] <= u'9')
        --start;
    // Without trailing digits there is no successor; `next` then holds the stem without its
    // extension and is not a usable file name.
    if (start == stem.size()) {
        next = CString(stem);
        return false;
    }
    std::u16string digits = stem.substr(start);
    size_t i = digits.size();
    // Adds one in text form, which keeps leading zeros and has no size limit: "img099.png" gives
    // "img100.png". When each digit was a 9 the number grows, so "img99.png" also gives
    // "img100.png".
    for (;;) {
        if (i == 0) {
            digits.insert(digits.begin(), u'1');
            break;
        }
        --i;
        if (digits[i] != u'9') {
            ++digits[i];
            break;
        }
        digits[i] = u'0';
    }
    next = CString(stem.substr(0, start) + digits + extension);
    return true;
}

bool NextPath(const CString& path, CString& next)
{
    const revozodod::filesupport::File file(path.Str());
    CString name;
    if (!NextName(CString(file.GetName()), name))
        return false;
    next = CString(file.Parent().FullPath() + u"/" + name.Str());
    return true;
}

void CSketchView::ShouldImportAsSequence(const CString& path, bool& asSequence, bool& cancel)
{
    // Set before the early returns, so both stay false whenever no question is asked. Answering No
    // leaves them false as well.
    asSequence = false;
    cancel = false;
    CString next;
    if (!NextPath(path, next))
        return;
    if (!UImportFile::FileExists(path) || !UImportFile::FileExists(next))
        return;
    try {
        // Without a page and a frame the importers only say whether they
        // can read the file, and what it holds.
        for (const CString& file : {path, next}) {
            signed char visible = 0;
            signed char stillImage = 0;
            if (!ImportFile(file, kImportTryAll, nullptr, nullptr, &visible, &stillImage) || !visible ||
                !stillImage)
                return;
        }
    } catch (const CException&) {
        // A file that makes an importer throw counts as no sequence, and the question is skipped.
        return;
    }
    switch (SketchUtilities::DisplayMessageBox(
        "$$$/IDS_IMPORT_SEQ_QUERY=This file appears to be part of a sequence of images. Do you want to import all "
        "of the images in the sequence?",
        alertstyle::kYesNoCancel | alertstyle::kIconQuestion, false)) {
    case alertstyle::kAnswerYes:
        asSequence = true;
        break;
    case alertstyle::kAnswerCancel:
        cancel = true;
        break;
    default:
        break;
    }
}
