// The kinds of drawing document. CSketchDoc derives from CSketchDocKinds, so
// CSketchDoc::kActionScript3 names a kind as before; code that only names a
// kind (to make a document of it) includes this header instead of the whole
// document class.
#pragma once

struct CSketchDocKinds
{
    // Document kinds: 0 plain, 1 and 2 older kinds met only in stored
    // documents, 3 ActionScript 2.0, 4 ActionScript 3.0, 5 desktop
    // application, 6 mobile, 7 and 8 the two phone application kinds.
    enum SketchDocType : int {
        kPlain = 0,
        kSlides = 1,
        kForms = 2,
        kActionScript2 = 3,
        kActionScript3 = 4,
        kDesktopApp = 5,
        kMobile = 6,
        kAppIOS = 7,
        kAppAndroid = 8,
    };
};
