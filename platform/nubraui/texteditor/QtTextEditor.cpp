/*
 * Hosts the QScintilla component as the engine behind a UI_TextEditor node. Input runs from the Qt
 * widget to the node first, which may consume a key or end a completion, and then to the
 * component; the component's signals come back as UI_TextNotification values handed to the node's
 * Notify. In the other direction the node drives the component with raw Scintilla messages through
 * the engine. The widget holds a plain pointer to the node, which the engine clears before it
 * deletes the widget, and the engine in turn watches the widget through a QPointer because Qt may
 * destroy it first. InstallQtTextEditor has to run before an editor can be given this engine.
 */
#include "nubraui/texteditor/QtTextEditor.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintillabase.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "nubraui/texteditor/ScintillaMessages.h"
#include "nubraui/texteditor/TextEditor.h"

namespace nubratexteditor {

// Every number of ScintillaMessages.h is the component's own.
static_assert(sci::SCI_ADDTEXT == static_cast<unsigned>(QsciScintillaBase::SCI_ADDTEXT));
// Send forwards message numbers to the component unchanged, so a constant that differed would
// silently run another command. These checks turn such a difference into a build error. Both sides
// are compared as unsigned, which avoids comparing an enumerator with an integer of other
// signedness.
static_assert(sci::SCI_INSERTTEXT == static_cast<unsigned>(QsciScintillaBase::SCI_INSERTTEXT));
static_assert(sci::SCI_CLEARALL == static_cast<unsigned>(QsciScintillaBase::SCI_CLEARALL));
static_assert(sci::SCI_GETLENGTH == static_cast<unsigned>(QsciScintillaBase::SCI_GETLENGTH));
static_assert(sci::SCI_GETTEXTLENGTH == static_cast<unsigned>(QsciScintillaBase::SCI_GETTEXTLENGTH));
static_assert(sci::SCI_GETCHARAT == static_cast<unsigned>(QsciScintillaBase::SCI_GETCHARAT));
static_assert(sci::SCI_GETCURRENTPOS == static_cast<unsigned>(QsciScintillaBase::SCI_GETCURRENTPOS));
static_assert(sci::SCI_SETCURRENTPOS == static_cast<unsigned>(QsciScintillaBase::SCI_SETCURRENTPOS));
static_assert(sci::SCI_GETANCHOR == static_cast<unsigned>(QsciScintillaBase::SCI_GETANCHOR));
static_assert(sci::SCI_SETANCHOR == static_cast<unsigned>(QsciScintillaBase::SCI_SETANCHOR));
static_assert(sci::SCI_SETSEL == static_cast<unsigned>(QsciScintillaBase::SCI_SETSEL));
static_assert(sci::SCI_GETSELECTIONSTART == static_cast<unsigned>(QsciScintillaBase::SCI_GETSELECTIONSTART));
static_assert(sci::SCI_GETSELECTIONEND == static_cast<unsigned>(QsciScintillaBase::SCI_GETSELECTIONEND));
static_assert(sci::SCI_GETSELECTIONEMPTY == static_cast<unsigned>(QsciScintillaBase::SCI_GETSELECTIONEMPTY));
static_assert(sci::SCI_SETEMPTYSELECTION == static_cast<unsigned>(QsciScintillaBase::SCI_SETEMPTYSELECTION));
static_assert(sci::SCI_REPLACESEL == static_cast<unsigned>(QsciScintillaBase::SCI_REPLACESEL));
static_assert(sci::SCI_SETTEXT == static_cast<unsigned>(QsciScintillaBase::SCI_SETTEXT));
static_assert(sci::SCI_GETTEXT == static_cast<unsigned>(QsciScintillaBase::SCI_GETTEXT));
static_assert(sci::SCI_GETSELTEXT == static_cast<unsigned>(QsciScintillaBase::SCI_GETSELTEXT));
static_assert(sci::SCI_GETTEXTRANGE == static_cast<unsigned>(QsciScintillaBase::SCI_GETTEXTRANGE));
static_assert(sci::SCI_DELETERANGE == static_cast<unsigned>(QsciScintillaBase::SCI_DELETERANGE));
static_assert(sci::SCI_SELECTALL == static_cast<unsigned>(QsciScintillaBase::SCI_SELECTALL));
static_assert(sci::SCI_UNDO == static_cast<unsigned>(QsciScintillaBase::SCI_UNDO));
static_assert(sci::SCI_REDO == static_cast<unsigned>(QsciScintillaBase::SCI_REDO));
static_assert(sci::SCI_CANUNDO == static_cast<unsigned>(QsciScintillaBase::SCI_CANUNDO));
static_assert(sci::SCI_CANREDO == static_cast<unsigned>(QsciScintillaBase::SCI_CANREDO));
static_assert(sci::SCI_BEGINUNDOACTION == static_cast<unsigned>(QsciScintillaBase::SCI_BEGINUNDOACTION));
static_assert(sci::SCI_ENDUNDOACTION == static_cast<unsigned>(QsciScintillaBase::SCI_ENDUNDOACTION));
static_assert(sci::SCI_SETUNDOCOLLECTION == static_cast<unsigned>(QsciScintillaBase::SCI_SETUNDOCOLLECTION));
static_assert(sci::SCI_GETUNDOCOLLECTION == static_cast<unsigned>(QsciScintillaBase::SCI_GETUNDOCOLLECTION));
static_assert(sci::SCI_EMPTYUNDOBUFFER == static_cast<unsigned>(QsciScintillaBase::SCI_EMPTYUNDOBUFFER));
static_assert(sci::SCI_SETSAVEPOINT == static_cast<unsigned>(QsciScintillaBase::SCI_SETSAVEPOINT));
static_assert(sci::SCI_GETMODIFY == static_cast<unsigned>(QsciScintillaBase::SCI_GETMODIFY));
static_assert(sci::SCI_GETLINECOUNT == static_cast<unsigned>(QsciScintillaBase::SCI_GETLINECOUNT));
static_assert(sci::SCI_LINEFROMPOSITION == static_cast<unsigned>(QsciScintillaBase::SCI_LINEFROMPOSITION));
static_assert(sci::SCI_POSITIONFROMLINE == static_cast<unsigned>(QsciScintillaBase::SCI_POSITIONFROMLINE));
static_assert(sci::SCI_GETLINEENDPOSITION == static_cast<unsigned>(QsciScintillaBase::SCI_GETLINEENDPOSITION));
static_assert(sci::SCI_GETCOLUMN == static_cast<unsigned>(QsciScintillaBase::SCI_GETCOLUMN));
static_assert(sci::SCI_GETLINEINDENTATION == static_cast<unsigned>(QsciScintillaBase::SCI_GETLINEINDENTATION));
static_assert(sci::SCI_SETLINEINDENTATION == static_cast<unsigned>(QsciScintillaBase::SCI_SETLINEINDENTATION));
static_assert(sci::SCI_GETLINEINDENTPOSITION == static_cast<unsigned>(QsciScintillaBase::SCI_GETLINEINDENTPOSITION));
static_assert(sci::SCI_GETINDENT == static_cast<unsigned>(QsciScintillaBase::SCI_GETINDENT));
static_assert(sci::SCI_SETINDENT == static_cast<unsigned>(QsciScintillaBase::SCI_SETINDENT));
static_assert(sci::SCI_SETTABWIDTH == static_cast<unsigned>(QsciScintillaBase::SCI_SETTABWIDTH));
static_assert(sci::SCI_GETTABWIDTH == static_cast<unsigned>(QsciScintillaBase::SCI_GETTABWIDTH));
static_assert(sci::SCI_SETUSETABS == static_cast<unsigned>(QsciScintillaBase::SCI_SETUSETABS));
static_assert(sci::SCI_SETTABINDENTS == static_cast<unsigned>(QsciScintillaBase::SCI_SETTABINDENTS));
static_assert(sci::SCI_SETBACKSPACEUNINDENTS == static_cast<unsigned>(QsciScintillaBase::SCI_SETBACKSPACEUNINDENTS));
static_assert(sci::SCI_SETSCROLLWIDTHTRACKING == static_cast<unsigned>(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING));
static_assert(sci::SCI_GOTOLINE == static_cast<unsigned>(QsciScintillaBase::SCI_GOTOLINE));
static_assert(sci::SCI_GOTOPOS == static_cast<unsigned>(QsciScintillaBase::SCI_GOTOPOS));
static_assert(sci::SCI_ENSUREVISIBLE == static_cast<unsigned>(QsciScintillaBase::SCI_ENSUREVISIBLE));
static_assert(sci::SCI_ENSUREVISIBLEENFORCEPOLICY == static_cast<unsigned>(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY));
static_assert(sci::SCI_SCROLLCARET == static_cast<unsigned>(QsciScintillaBase::SCI_SCROLLCARET));
static_assert(sci::SCI_GETFIRSTVISIBLELINE == static_cast<unsigned>(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
static_assert(sci::SCI_SETFIRSTVISIBLELINE == static_cast<unsigned>(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE));
static_assert(sci::SCI_LINESONSCREEN == static_cast<unsigned>(QsciScintillaBase::SCI_LINESONSCREEN));
static_assert(sci::SCI_POINTXFROMPOSITION == static_cast<unsigned>(QsciScintillaBase::SCI_POINTXFROMPOSITION));
static_assert(sci::SCI_POINTYFROMPOSITION == static_cast<unsigned>(QsciScintillaBase::SCI_POINTYFROMPOSITION));
static_assert(sci::SCI_TEXTHEIGHT == static_cast<unsigned>(QsciScintillaBase::SCI_TEXTHEIGHT));
static_assert(sci::SCI_POSITIONFROMPOINT == static_cast<unsigned>(QsciScintillaBase::SCI_POSITIONFROMPOINT));
static_assert(sci::SCI_POSITIONBEFORE == static_cast<unsigned>(QsciScintillaBase::SCI_POSITIONBEFORE));
static_assert(sci::SCI_POSITIONAFTER == static_cast<unsigned>(QsciScintillaBase::SCI_POSITIONAFTER));
static_assert(sci::SCI_CREATEDOCUMENT == static_cast<unsigned>(QsciScintillaBase::SCI_CREATEDOCUMENT));
static_assert(sci::SCI_SETDOCPOINTER == static_cast<unsigned>(QsciScintillaBase::SCI_SETDOCPOINTER));
static_assert(sci::SCI_GETDOCPOINTER == static_cast<unsigned>(QsciScintillaBase::SCI_GETDOCPOINTER));
static_assert(sci::SCI_ADDREFDOCUMENT == static_cast<unsigned>(QsciScintillaBase::SCI_ADDREFDOCUMENT));
static_assert(sci::SCI_RELEASEDOCUMENT == static_cast<unsigned>(QsciScintillaBase::SCI_RELEASEDOCUMENT));
static_assert(sci::SCI_SETTARGETSTART == static_cast<unsigned>(QsciScintillaBase::SCI_SETTARGETSTART));
static_assert(sci::SCI_SETTARGETEND == static_cast<unsigned>(QsciScintillaBase::SCI_SETTARGETEND));
static_assert(sci::SCI_GETTARGETSTART == static_cast<unsigned>(QsciScintillaBase::SCI_GETTARGETSTART));
static_assert(sci::SCI_GETTARGETEND == static_cast<unsigned>(QsciScintillaBase::SCI_GETTARGETEND));
static_assert(sci::SCI_SETSEARCHFLAGS == static_cast<unsigned>(QsciScintillaBase::SCI_SETSEARCHFLAGS));
static_assert(sci::SCI_SEARCHINTARGET == static_cast<unsigned>(QsciScintillaBase::SCI_SEARCHINTARGET));
static_assert(sci::SCI_REPLACETARGET == static_cast<unsigned>(QsciScintillaBase::SCI_REPLACETARGET));
static_assert(sci::SCI_SETLEXER == static_cast<unsigned>(QsciScintillaBase::SCI_SETLEXER));
static_assert(sci::SCI_GETLEXER == static_cast<unsigned>(QsciScintillaBase::SCI_GETLEXER));
static_assert(sci::SCI_SETKEYWORDS == static_cast<unsigned>(QsciScintillaBase::SCI_SETKEYWORDS));
static_assert(sci::SCI_SETPROPERTY == static_cast<unsigned>(QsciScintillaBase::SCI_SETPROPERTY));
static_assert(sci::SCI_COLOURISE == static_cast<unsigned>(QsciScintillaBase::SCI_COLOURISE));
static_assert(sci::SCI_STYLESETFORE == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETFORE));
static_assert(sci::SCI_STYLESETBACK == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETBACK));
static_assert(sci::SCI_STYLESETBOLD == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETBOLD));
static_assert(sci::SCI_STYLESETITALIC == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETITALIC));
static_assert(sci::SCI_STYLESETFONT == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETFONT));
static_assert(sci::SCI_STYLESETSIZE == static_cast<unsigned>(QsciScintillaBase::SCI_STYLESETSIZE));
static_assert(sci::SCI_STYLEGETFORE == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETFORE));
static_assert(sci::SCI_STYLEGETBACK == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETBACK));
static_assert(sci::SCI_STYLEGETBOLD == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETBOLD));
static_assert(sci::SCI_STYLEGETITALIC == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETITALIC));
static_assert(sci::SCI_STYLEGETSIZE == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETSIZE));
static_assert(sci::SCI_STYLEGETFONT == static_cast<unsigned>(QsciScintillaBase::SCI_STYLEGETFONT));
static_assert(sci::SCI_STYLECLEARALL == static_cast<unsigned>(QsciScintillaBase::SCI_STYLECLEARALL));
static_assert(sci::SCI_GETSTYLEAT == static_cast<unsigned>(QsciScintillaBase::SCI_GETSTYLEAT));
static_assert(sci::SCI_GETSTYLEBITSNEEDED == static_cast<unsigned>(QsciScintillaBase::SCI_GETSTYLEBITSNEEDED));
static_assert(sci::SCI_SETCARETFORE == static_cast<unsigned>(QsciScintillaBase::SCI_SETCARETFORE));
static_assert(sci::SCI_SETWRAPMODE == static_cast<unsigned>(QsciScintillaBase::SCI_SETWRAPMODE));
static_assert(sci::SCI_GETWRAPMODE == static_cast<unsigned>(QsciScintillaBase::SCI_GETWRAPMODE));
static_assert(sci::SCI_SETMARGINWIDTHN == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINWIDTHN));
static_assert(sci::SCI_GETMARGINWIDTHN == static_cast<unsigned>(QsciScintillaBase::SCI_GETMARGINWIDTHN));
static_assert(sci::SCI_SETMARGINTYPEN == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINTYPEN));
static_assert(sci::SCI_SETMARGINMASKN == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINMASKN));
static_assert(sci::SCI_SETMARGINSENSITIVEN == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINSENSITIVEN));
static_assert(sci::SCI_SETMARGINCURSORN == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINCURSORN));
static_assert(sci::SCI_TEXTWIDTH == static_cast<unsigned>(QsciScintillaBase::SCI_TEXTWIDTH));
static_assert(sci::SCI_SETREADONLY == static_cast<unsigned>(QsciScintillaBase::SCI_SETREADONLY));
static_assert(sci::SCI_GETREADONLY == static_cast<unsigned>(QsciScintillaBase::SCI_GETREADONLY));
static_assert(sci::SCI_AUTOCSETCANCELATSTART == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCSETCANCELATSTART));
static_assert(sci::SCI_CLEARCMDKEY == static_cast<unsigned>(QsciScintillaBase::SCI_CLEARCMDKEY));
static_assert(sci::SCI_MARKERDEFINE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERDEFINE));
static_assert(sci::SCI_MARKERSETFORE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERSETFORE));
static_assert(sci::SCI_MARKERSETBACK == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERSETBACK));
static_assert(sci::SCI_MARKERSETALPHA == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERSETALPHA));
static_assert(sci::SCI_MARKERADD == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERADD));
static_assert(sci::SCI_MARKERDELETE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERDELETE));
static_assert(sci::SCI_MARKERDELETEALL == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERDELETEALL));
static_assert(sci::SCI_MARKERGET == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERGET));
static_assert(sci::SCI_MARKERNEXT == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERNEXT));
static_assert(sci::SCI_MARKERLINEFROMHANDLE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE));
static_assert(sci::SCI_MARKERDELETEHANDLE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERDELETEHANDLE));
static_assert(sci::SCI_MARKERDEFINERGBAIMAGE == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERDEFINERGBAIMAGE));
static_assert(sci::SCI_RGBAIMAGESETWIDTH == static_cast<unsigned>(QsciScintillaBase::SCI_RGBAIMAGESETWIDTH));
static_assert(sci::SCI_RGBAIMAGESETHEIGHT == static_cast<unsigned>(QsciScintillaBase::SCI_RGBAIMAGESETHEIGHT));
static_assert(sci::SCI_RGBAIMAGESETSCALE == static_cast<unsigned>(QsciScintillaBase::SCI_RGBAIMAGESETSCALE));
static_assert(sci::SCI_MARKERENABLEHIGHLIGHT == static_cast<unsigned>(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT));
static_assert(sci::SCI_CALLTIPSETBACK == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPSETBACK));
static_assert(sci::SCI_CALLTIPSETFORE == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPSETFORE));
static_assert(sci::SCI_CALLTIPSETFOREHLT == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPSETFOREHLT));
static_assert(sci::SCI_CALLTIPSHOW == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPSHOW));
static_assert(sci::SCI_CALLTIPCANCEL == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPCANCEL));
static_assert(sci::SCI_CALLTIPACTIVE == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPACTIVE));
static_assert(sci::SCI_CALLTIPSETHLT == static_cast<unsigned>(QsciScintillaBase::SCI_CALLTIPSETHLT));
static_assert(sci::SCI_AUTOCSETFILLUPS == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCSETFILLUPS));
static_assert(sci::SCI_AUTOCSHOW == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCSHOW));
static_assert(sci::SCI_AUTOCCANCEL == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCCANCEL));
static_assert(sci::SCI_AUTOCACTIVE == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCACTIVE));
static_assert(sci::SCI_AUTOCPOSSTART == static_cast<unsigned>(QsciScintillaBase::SCI_AUTOCPOSSTART));
static_assert(sci::SCI_BRACEHIGHLIGHT == static_cast<unsigned>(QsciScintillaBase::SCI_BRACEHIGHLIGHT));
static_assert(sci::SCI_BRACEBADLIGHT == static_cast<unsigned>(QsciScintillaBase::SCI_BRACEBADLIGHT));
static_assert(sci::SCI_BRACEMATCH == static_cast<unsigned>(QsciScintillaBase::SCI_BRACEMATCH));
static_assert(sci::SCI_SETFOLDFLAGS == static_cast<unsigned>(QsciScintillaBase::SCI_SETFOLDFLAGS));
static_assert(sci::SCI_SETXCARETPOLICY == static_cast<unsigned>(QsciScintillaBase::SCI_SETXCARETPOLICY));
static_assert(sci::SCI_SETYCARETPOLICY == static_cast<unsigned>(QsciScintillaBase::SCI_SETYCARETPOLICY));
static_assert(sci::SCI_SETVIEWEOL == static_cast<unsigned>(QsciScintillaBase::SCI_SETVIEWEOL));
static_assert(sci::SCI_GETVIEWEOL == static_cast<unsigned>(QsciScintillaBase::SCI_GETVIEWEOL));
static_assert(sci::SCI_SETVIEWWS == static_cast<unsigned>(QsciScintillaBase::SCI_SETVIEWWS));
static_assert(sci::SCI_GETVIEWWS == static_cast<unsigned>(QsciScintillaBase::SCI_GETVIEWWS));
static_assert(sci::SCI_TOGGLEFOLD == static_cast<unsigned>(QsciScintillaBase::SCI_TOGGLEFOLD));
static_assert(sci::SCI_GETFOLDLEVEL == static_cast<unsigned>(QsciScintillaBase::SCI_GETFOLDLEVEL));
static_assert(sci::SCI_GETFOLDEXPANDED == static_cast<unsigned>(QsciScintillaBase::SCI_GETFOLDEXPANDED));
static_assert(sci::SCI_FOLDALL == static_cast<unsigned>(QsciScintillaBase::SCI_FOLDALL));
static_assert(sci::SCI_SELECTIONDUPLICATE == static_cast<unsigned>(QsciScintillaBase::SCI_SELECTIONDUPLICATE));
static_assert(sci::SCI_SETCODEPAGE == static_cast<unsigned>(QsciScintillaBase::SCI_SETCODEPAGE));
static_assert(sci::SCI_SETMODEVENTMASK == static_cast<unsigned>(QsciScintillaBase::SCI_SETMODEVENTMASK));
static_assert(sci::SCI_SETREPRESENTATION == static_cast<unsigned>(QsciScintillaBase::SCI_SETREPRESENTATION));
static_assert(sci::SCI_CLEARREPRESENTATION == static_cast<unsigned>(QsciScintillaBase::SCI_CLEARREPRESENTATION));
static_assert(sci::SCI_SETMARGINS == static_cast<unsigned>(QsciScintillaBase::SCI_SETMARGINS));
static_assert(sci::SCI_GETCHARACTERPOINTER == static_cast<unsigned>(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
static_assert(sci::SCI_SETIDLESTYLING == static_cast<unsigned>(QsciScintillaBase::SCI_SETIDLESTYLING));
// The flags from here on also travel the other way: the component's modification and update bits
// are copied into notifications as they come, and the node's side reads them with the sci
// constants.
static_assert(sci::SC_MOD_INSERTTEXT == static_cast<unsigned>(QsciScintillaBase::SC_MOD_INSERTTEXT));
static_assert(sci::SC_MOD_DELETETEXT == static_cast<unsigned>(QsciScintillaBase::SC_MOD_DELETETEXT));
static_assert(sci::SC_MOD_CHANGESTYLE == static_cast<unsigned>(QsciScintillaBase::SC_MOD_CHANGESTYLE));
static_assert(sci::SC_MOD_CHANGEMARKER == static_cast<unsigned>(QsciScintillaBase::SC_MOD_CHANGEMARKER));
static_assert(sci::SC_PERFORMED_USER == static_cast<unsigned>(QsciScintillaBase::SC_PERFORMED_USER));
static_assert(sci::SC_PERFORMED_UNDO == static_cast<unsigned>(QsciScintillaBase::SC_PERFORMED_UNDO));
static_assert(sci::SC_PERFORMED_REDO == static_cast<unsigned>(QsciScintillaBase::SC_PERFORMED_REDO));
static_assert(sci::SC_UPDATE_SELECTION == static_cast<unsigned>(QsciScintillaBase::SC_UPDATE_SELECTION));
static_assert(sci::SC_UPDATE_CONTENT == static_cast<unsigned>(QsciScintillaBase::SC_UPDATE_CONTENT));
static_assert(sci::SCFIND_MATCHCASE == static_cast<unsigned>(QsciScintillaBase::SCFIND_MATCHCASE));
static_assert(sci::SCFIND_WHOLEWORD == static_cast<unsigned>(QsciScintillaBase::SCFIND_WHOLEWORD));
static_assert(sci::SC_MARGIN_NUMBER == static_cast<unsigned>(QsciScintillaBase::SC_MARGIN_NUMBER));
static_assert(sci::SC_MARGIN_SYMBOL == static_cast<unsigned>(QsciScintillaBase::SC_MARGIN_SYMBOL));
static_assert(sci::SC_MASK_FOLDERS == static_cast<unsigned>(QsciScintillaBase::SC_MASK_FOLDERS));
static_assert(sci::SC_FOLDLEVELHEADERFLAG == static_cast<unsigned>(QsciScintillaBase::SC_FOLDLEVELHEADERFLAG));
static_assert(sci::SC_FOLDLEVELBASE == static_cast<unsigned>(QsciScintillaBase::SC_FOLDLEVELBASE));
static_assert(sci::SC_FOLDLEVELNUMBERMASK == static_cast<unsigned>(QsciScintillaBase::SC_FOLDLEVELNUMBERMASK));
static_assert(sci::SC_MARKNUM_FOLDEROPEN == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDEROPEN));
static_assert(sci::SC_MARKNUM_FOLDER == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDER));
static_assert(sci::SC_MARKNUM_FOLDERSUB == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDERSUB));
static_assert(sci::SC_MARKNUM_FOLDERTAIL == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDERTAIL));
static_assert(sci::SC_MARKNUM_FOLDEREND == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDEREND));
static_assert(sci::SC_MARKNUM_FOLDEROPENMID == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDEROPENMID));
static_assert(sci::SC_MARKNUM_FOLDERMIDTAIL == static_cast<unsigned>(QsciScintillaBase::SC_MARKNUM_FOLDERMIDTAIL));
static_assert(sci::SC_MARK_CIRCLE == static_cast<unsigned>(QsciScintillaBase::SC_MARK_CIRCLE));
static_assert(sci::SC_MARK_SHORTARROW == static_cast<unsigned>(QsciScintillaBase::SC_MARK_SHORTARROW));
static_assert(sci::SC_MARK_BOXPLUS == static_cast<unsigned>(QsciScintillaBase::SC_MARK_BOXPLUS));
static_assert(sci::SC_MARK_BOXMINUS == static_cast<unsigned>(QsciScintillaBase::SC_MARK_BOXMINUS));
static_assert(sci::SC_MARK_VLINE == static_cast<unsigned>(QsciScintillaBase::SC_MARK_VLINE));
static_assert(sci::SC_MARK_LCORNER == static_cast<unsigned>(QsciScintillaBase::SC_MARK_LCORNER));
static_assert(sci::SC_MARK_BOXPLUSCONNECTED == static_cast<unsigned>(QsciScintillaBase::SC_MARK_BOXPLUSCONNECTED));
static_assert(sci::SC_MARK_BOXMINUSCONNECTED == static_cast<unsigned>(QsciScintillaBase::SC_MARK_BOXMINUSCONNECTED));
static_assert(sci::SC_MARK_TCORNER == static_cast<unsigned>(QsciScintillaBase::SC_MARK_TCORNER));
static_assert(sci::SC_MARK_BACKGROUND == static_cast<unsigned>(QsciScintillaBase::SC_MARK_BACKGROUND));
static_assert(sci::SC_WRAP_NONE == static_cast<unsigned>(QsciScintillaBase::SC_WRAP_NONE));
static_assert(sci::SC_WRAP_WORD == static_cast<unsigned>(QsciScintillaBase::SC_WRAP_WORD));
static_assert(sci::SCWS_INVISIBLE == static_cast<unsigned>(QsciScintillaBase::SCWS_INVISIBLE));
static_assert(sci::SCWS_VISIBLEALWAYS == static_cast<unsigned>(QsciScintillaBase::SCWS_VISIBLEALWAYS));
static_assert(sci::STYLE_DEFAULT == static_cast<unsigned>(QsciScintillaBase::STYLE_DEFAULT));
static_assert(sci::STYLE_LINENUMBER == static_cast<unsigned>(QsciScintillaBase::STYLE_LINENUMBER));
static_assert(sci::STYLE_BRACELIGHT == static_cast<unsigned>(QsciScintillaBase::STYLE_BRACELIGHT));
static_assert(sci::STYLE_BRACEBAD == static_cast<unsigned>(QsciScintillaBase::STYLE_BRACEBAD));
static_assert(sci::STYLE_CONTROLCHAR == static_cast<unsigned>(QsciScintillaBase::STYLE_CONTROLCHAR));
static_assert(sci::STYLE_INDENTGUIDE == static_cast<unsigned>(QsciScintillaBase::STYLE_INDENTGUIDE));
static_assert(sci::STYLE_CALLTIP == static_cast<unsigned>(QsciScintillaBase::STYLE_CALLTIP));
static_assert(sci::STYLE_MAX == static_cast<unsigned>(QsciScintillaBase::STYLE_MAX));
static_assert(sci::SCLEX_NULL == static_cast<unsigned>(QsciScintillaBase::SCLEX_NULL));
static_assert(sci::SCLEX_CPP == static_cast<unsigned>(QsciScintillaBase::SCLEX_CPP));
static_assert(sci::SC_CP_UTF8 == static_cast<unsigned>(QsciScintillaBase::SC_CP_UTF8));
static_assert(sci::SCMOD_CTRL == static_cast<unsigned>(QsciScintillaBase::SCMOD_CTRL));
static_assert(sci::SCMOD_SHIFT == static_cast<unsigned>(QsciScintillaBase::SCMOD_SHIFT));
static_assert(sci::SCMOD_ALT == static_cast<unsigned>(QsciScintillaBase::SCMOD_ALT));
static_assert(sci::SCK_INSERT == static_cast<unsigned>(QsciScintillaBase::SCK_INSERT));
static_assert(sci::SCK_DELETE == static_cast<unsigned>(QsciScintillaBase::SCK_DELETE));
static_assert(sci::SC_CURSORARROW == static_cast<unsigned>(QsciScintillaBase::SC_CURSORARROW));
static_assert(sci::SC_MODEVENTMASKALL == static_cast<unsigned>(QsciScintillaBase::SC_MODEVENTMASKALL));
static_assert(sci::SCI_GETRANGEPOINTER == static_cast<unsigned>(QsciScintillaBase::SCI_GETRANGEPOINTER));
static_assert(sci::SCI_SETSCROLLWIDTH == static_cast<unsigned>(QsciScintillaBase::SCI_SETSCROLLWIDTH));
static_assert(sci::SCI_GETENDSTYLED == static_cast<unsigned>(QsciScintillaBase::SCI_GETENDSTYLED));
static_assert(sci::SCI_GETFOLDPARENT == static_cast<unsigned>(QsciScintillaBase::SCI_GETFOLDPARENT));
static_assert(sci::SCI_SETSTYLEBITS == static_cast<unsigned>(QsciScintillaBase::SCI_SETSTYLEBITS));
static_assert(sci::SCI_GETCODEPAGE == static_cast<unsigned>(QsciScintillaBase::SCI_GETCODEPAGE));
static_assert(sci::SC_FOLDACTION_TOGGLE == static_cast<unsigned>(QsciScintillaBase::SC_FOLDACTION_TOGGLE));
// The style numbers are checked against the lexer class, whose enumerators have names of their
// own: SCE_C_WORD pairs with Keyword and SCE_C_STRINGEOL with UnclosedString. The lexer header is
// included for these comparisons; no lexer object is created here.
static_assert(sci::SCE_C_DEFAULT == static_cast<unsigned>(QsciLexerCPP::Default));
static_assert(sci::SCE_C_COMMENT == static_cast<unsigned>(QsciLexerCPP::Comment));
static_assert(sci::SCE_C_COMMENTLINE == static_cast<unsigned>(QsciLexerCPP::CommentLine));
static_assert(sci::SCE_C_COMMENTDOC == static_cast<unsigned>(QsciLexerCPP::CommentDoc));
static_assert(sci::SCE_C_NUMBER == static_cast<unsigned>(QsciLexerCPP::Number));
static_assert(sci::SCE_C_WORD == static_cast<unsigned>(QsciLexerCPP::Keyword));
static_assert(sci::SCE_C_STRING == static_cast<unsigned>(QsciLexerCPP::DoubleQuotedString));
static_assert(sci::SCE_C_CHARACTER == static_cast<unsigned>(QsciLexerCPP::SingleQuotedString));
static_assert(sci::SCE_C_OPERATOR == static_cast<unsigned>(QsciLexerCPP::Operator));
static_assert(sci::SCE_C_IDENTIFIER == static_cast<unsigned>(QsciLexerCPP::Identifier));
static_assert(sci::SCE_C_STRINGEOL == static_cast<unsigned>(QsciLexerCPP::UnclosedString));
static_assert(sci::SCE_C_VERBATIM == static_cast<unsigned>(QsciLexerCPP::VerbatimString));
static_assert(sci::SCE_C_REGEX == static_cast<unsigned>(QsciLexerCPP::Regex));
static_assert(sci::SCE_C_COMMENTLINEDOC == static_cast<unsigned>(QsciLexerCPP::CommentLineDoc));
static_assert(sci::SCE_C_WORD2 == static_cast<unsigned>(QsciLexerCPP::KeywordSet2));
static_assert(sci::SCE_C_COMMENTDOCKEYWORD == static_cast<unsigned>(QsciLexerCPP::CommentDocKeyword));
static_assert(sci::SCE_C_COMMENTDOCKEYWORDERROR == static_cast<unsigned>(QsciLexerCPP::CommentDocKeywordError));

namespace {

using namespace sci;

// The keys of editing and moving in the text, which the editor takes
// before the window's shortcuts do.
bool TakesKey(const QKeyEvent& event)
{
    // Qt marks keys of the numeric pad with KeypadModifier. Without removing it, an arrow on the
    // pad would equal neither NoModifier nor ShiftModifier in the tests below and would be left to
    // the shortcuts.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // Backspace and Delete count as navigation here so that their Ctrl forms, which work on whole
    // words, are taken together with Ctrl and the arrows.
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
                            key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        // Qt numbers its non-character keys from Key_Escape upwards, so a smaller code that
        // carries text is a typed character. Pressing A gives code 0x41 and text "a" and is taken,
        // even if the window has a shortcut on the bare letter.
        if (key < Qt::Key_Escape && !event.text().isEmpty())
            return true;
        // These keys lie at or above Key_Escape and so miss the test before, even where they carry
        // text; they have to be named. A function key such as F5 is in neither group and stays
        // available as a shortcut.
        return navigation || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
               key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Insert;
    }
    // With Ctrl, just the navigation group is taken: Ctrl+Left moves by a word in the text, while
    // Ctrl+S gives false and can still reach a shortcut of the window.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return navigation;
    // Combinations with Alt or Meta, and Ctrl together with Alt, end here and are not claimed.
    return false;
}

// Families the system lacks are shown in its fixed-pitch family.
void SubstituteMissingFamily(const char* name)
{
    // Shared by all editors, so a family is looked up once however many styles name it. insert
    // gives second == false for a name already seen, which ends the call; a null or empty name
    // returns before it is recorded.
    static std::set<std::string> done;
    if (!name || !*name || !done.insert(name).second)
        return;
    const QString family = QString::fromUtf8(name);
    if (QFontDatabase::hasFamily(family))
        return;
    // The substitution belongs to the application's QFont table, not to one widget. A later
    // request for the missing family resolves to the fixed-pitch one, while the name the caller
    // passed to the component stays as it was.
    QFont::insertSubstitution(family, QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

// The component's widget with the node put in front of its input handlers. Calls into the node can
// lead to this widget being deleted, so handlers that go on to use members after such a call hold
// a QPointer to themselves and test it. m_node can also be null, after Detach, and is tested
// before use.
class EditorWidget : public QsciScintillaBase {
public:
    // The widget starts without a parent; whoever embeds it gives it one later. The node is kept
    // by address and not owned. StrongFocus lets both Tab and a click bring the focus, and the 0UL
    // argument selects the numeric overload of SendScintilla, since a bare 0 would also convert to
    // a pointer.
    explicit EditorWidget(UI_TextEditor& node) : QsciScintillaBase(nullptr), m_node(&node)
    {
        setObjectName(QStringLiteral("codeEditor"));
        setFocusPolicy(Qt::StrongFocus);
        // The node's context menu instead of the component's own.
        SendScintilla(SCI_USEPOPUP, 0UL);
    }
    // Called by the engine's destructor just before the widget is deleted. An event or signal
    // still handled after it finds a null node and leaves it alone.
    void Detach() { m_node = nullptr; }
    UI_TextEditor* Node() const { return m_node; }

protected:
    // Qt sends ShortcutOverride to the focused widget before it tries the shortcuts. Accepting it
    // makes Qt deliver the key as an ordinary press, which then arrives in keyPressEvent; nothing
    // is typed at this point. Keys that TakesKey declines go to the component, which may still
    // claim them itself.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && TakesKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QsciScintillaBase::event(event);
    }
    // The press is first classified for the completion, then offered to the node twice, once as a
    // completion key and once as a character to type over. Only when both decline does the
    // component handle it, and afterwards the node is told again, now that text and caret have
    // changed.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Shift is left out of the test because a capital letter is still ordinary typing. Ctrl,
        // Alt and Meta make the press a command, so its text must not be treated as a typed
        // character.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        using Key = UI_TextEditor::CompletionKey;
        // The start values stand for a key the completion has no name for; a press that matches no
        // case and gives no printable text, such as F5, passes through as kOther with character 0.
        Key key = Key::kOther;
        int character = 0;
        switch (event->key()) {
        case Qt::Key_Up: key = Key::kUp; break;
        case Qt::Key_Down: key = Key::kDown; break;
        case Qt::Key_PageUp: key = Key::kPageUp; break;
        case Qt::Key_PageDown: key = Key::kPageDown; break;
        case Qt::Key_Return: key = Key::kReturn; break;
        case Qt::Key_Enter: key = Key::kEnter; break;
        case Qt::Key_Tab: key = Key::kTab; break;
        case Qt::Key_Escape: key = Key::kEscape; break;
        case Qt::Key_Backspace: key = Key::kBackspace; break;
        // The four keys share one value because they are reported as the same thing, a move of the
        // caret, without its direction.
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End: key = Key::kCaretMove; break;
        default:
            // Takes a single UTF-16 unit from 0x20 upwards, which leaves out control characters.
            // Typing "a" gives kCharacter with 97. A character outside the basic plane arrives as
            // two units, so size() is 2 and the key remains kOther, though the component still
            // gets to insert it.
            if (plain && text.size() == 1 && text.at(0).unicode() >= 0x20) {
                key = Key::kCharacter;
                character = text.at(0).unicode();
            }
            break;
        }
        // The calls below run the node's code, which may close the editor and delete this widget.
        // The QPointer then turns null, and that is the one thing that can be examined without
        // touching the dead object.
        QPointer<EditorWidget> self(this);
        // A key that moves the caret or edits ends what a completion's
        // bracket would take of the next typing.
        if (m_node && key != Key::kCharacter && key != Key::kOther)
            m_node->TakeNextTypedCharacter(-1, 0);
        // True means the node has used the key for the completion. The event is accepted and the
        // component does not see it, so that a Down meant for a list does not also move the caret
        // in the text. The node is given the key before any text has changed.
        if (m_node && m_node->CompletionKeyBefore(key, character)) {
            event->accept();
            return;
        }
        // The node may decline the key and yet have caused the widget's deletion. Everything that
        // follows reads m_node or calls the base class, so the handler has to stop here.
        if (!self)
            return;
        // The node may deal with the character itself instead of having it inserted; on true the
        // component must not get the press, or the character would enter the text as well. Unlike
        // the classification above there is no lower bound of 0x20, so Return, whose text is "\r",
        // is offered too.
        if (m_node && text.size() == 1 && plain && m_node->OverTypeCharacter(text.at(0).unicode())) {
            event->accept();
            return;
        }
        // From here the component inserts, deletes or moves, and its signals reach the node from
        // inside this call. The widget can therefore disappear here as well, which is why self is
        // tested again before m_node is read.
        QsciScintillaBase::keyPressEvent(event);
        // The node gets the same key and character as before the edit, so it can pair this call
        // with CompletionKeyBefore. Presses consumed earlier returned already and have no such
        // second call.
        if (self && m_node)
            m_node->CompletionKeyAfter(key, character);
    }
    // The event is accepted whether or not there is a node, since an ignored one would travel on
    // to the parent widget and could open a menu there. The node receives the event's local
    // position, not a screen position.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        if (m_node)
            m_node->DoContextMenu({static_cast<float>(event->pos().x()), static_cast<float>(event->pos().y())});
    }
    // The component goes first, so its own focus state is up to date when the node reacts. A mouse
    // click passes 2, the same value mousePressEvent uses; other reasons, such as Tab or the
    // engine's TakeFocus, pass 3.
    void focusInEvent(QFocusEvent* event) override
    {
        QsciScintillaBase::focusInEvent(event);
        // Also when the node has the focus already: its panel hears of it.
        if (m_node)
            m_node->UI_GainKeyboardFocus(event->reason() == Qt::MouseFocusReason ? 2 : 3);
    }
    // A click in an editor that kept the window's focus all along (the
    // first one shown, say) gets no focus event: the node is told here.
    void mousePressEvent(QMouseEvent* event) override
    {
        // Qt hands out click focus before it delivers the press. hasFocus() is therefore true here
        // even for the click that brought the focus, and the node then hears of that one click
        // twice, from focusInEvent and from here, both times with 2.
        if (m_node && hasFocus())
            m_node->UI_GainKeyboardFocus(2);
        // A press moves the caret away from a completion: it ends.
        QPointer<EditorWidget> self(this);
        // Done before the component moves the caret, so the completion ends while the caret is
        // still where it belongs. Ending it runs the node's code, so the widget has to be looked
        // at again before the base class is called.
        if (m_node)
            m_node->EndReportingCompletion();
        if (!self)
            return;
        QsciScintillaBase::mousePressEvent(event);
    }
    // Ending the completion and losing the focus follow different rules. The first happens for
    // whatever reason the focus goes; the second is skipped for a pop-up or the menu bar.
    // Switching to another window thus does both, while opening a context menu ends the completion
    // and leaves the node focused.
    void focusOutEvent(QFocusEvent* event) override
    {
        QsciScintillaBase::focusOutEvent(event);
        if (m_node)
            m_node->EndReportingCompletion();
        // A menu or a pop-up over the editor keeps the node focused.
        if (m_node && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason)
            m_node->UI_LoseKeyboardFocus();
    }

private:
    // Not owned. It is set once at construction and becomes null in Detach; it never changes to
    // another node.
    UI_TextEditor* m_node;
};

// Owns one EditorWidget and translates between it and the node. The constructor wires the signals,
// Send carries messages, and the destructor takes the widget down. Each method copes with a widget
// that is already gone, since a parent in Qt's widget tree deletes its children without asking the
// engine.
class QtEngine : public TextEditorEngine {
public:
    explicit QtEngine(UI_TextEditor& node) : m_widget(new EditorWidget(node))
    {
        // The lambdas capture the plain pointer. That works because w is also the context object
        // of each connection: when the widget is destroyed Qt drops the connections, so none of
        // them runs with a dead w.
        EditorWidget* w = m_widget;
        // The node is looked up at delivery, not captured, so after Detach the notifications go
        // nowhere. The reference is to a local of the calling lambda; a node that wants to keep
        // the data past Notify has to copy it.
        auto deliver = [w](UI_TextNotification& notification) {
            if (UI_TextEditor* editor = w->Node())
                editor->Notify(notification);
        };
        // The signal carries just the character, so the position is asked from the component. It
        // is the caret's position once the character is in the text, that is, behind it.
        QObject::connect(w, &QsciScintillaBase::SCN_CHARADDED, w, [w, deliver](int character) {
            UI_TextNotification n;
            n.code = UI_TextNotification::kCharAdded;
            n.character = character;
            n.position = static_cast<int>(w->SendScintilla(SCI_GETCURRENTPOS));
            deliver(n);
        });
        // A save point is the state marked by SCI_SETSAVEPOINT. Reached and left tell whether the
        // text matches that state again or has moved away from it, by typing as well as by undo
        // and redo.
        QObject::connect(w, &QsciScintillaBase::SCN_SAVEPOINTREACHED, w, [deliver] {
            UI_TextNotification n;
            n.code = UI_TextNotification::kSavePointReached;
            deliver(n);
        });
        QObject::connect(w, &QsciScintillaBase::SCN_SAVEPOINTLEFT, w, [deliver] {
            UI_TextNotification n;
            n.code = UI_TextNotification::kSavePointLeft;
            deliver(n);
        });
        // modificationFlags has a second use here: it holds SC_UPDATE bits such as
        // SC_UPDATE_SELECTION, whereas kModified fills it with SC_MOD bits. A receiver must look
        // at code first, because the same bit means different things in the two.
        QObject::connect(w, &QsciScintillaBase::SCN_UPDATEUI, w, [w, deliver](int updated) {
            UI_TextNotification n;
            n.code = UI_TextNotification::kUpdateUI;
            n.modificationFlags = static_cast<unsigned>(updated);
            n.position = static_cast<int>(w->SendScintilla(SCI_GETCURRENTPOS));
            deliver(n);
        });
        // The four unnamed arguments at the end are part of the signal and are not passed on.
        // Notify runs while the component is still in the middle of its change, so a receiver must
        // not edit the text from inside this notification.
        QObject::connect(w, &QsciScintillaBase::SCN_MODIFIED, w,
                         [deliver](int position, int type, const char* text, int length, int linesAdded, int line,
                                   int, int, int, int) {
                             const unsigned flags = static_cast<unsigned>(type);
                             // Lets through a change of text, style or marker; fold changes and
                             // the announcements before an insertion or deletion stop here. The
                             // flags are passed on whole, so the origin survives: an insertion by
                             // undo has SC_MOD_INSERTTEXT and SC_PERFORMED_UNDO set, passes for
                             // the first and still shows the second.
                             if (!(flags & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_CHANGESTYLE |
                                            SC_MOD_CHANGEMARKER)))
                                 return;
                             UI_TextNotification n;
                             n.code = UI_TextNotification::kModified;
                             n.position = position;
                             n.modificationFlags = flags;
                             n.length = length;
                             n.linesAdded = linesAdded;
                             n.line = line;
                             // The component's text is not zero-terminated and is valid just
                             // during the signal, so it is copied by its length. It is filled in
                             // for insertions alone; a deletion reports position and length with
                             // the text left empty.
                             if (text && length > 0 && (flags & SC_MOD_INSERTTEXT))
                                 n.text.assign(text, static_cast<size_t>(length));
                             deliver(n);
                         });
        // The component reports the click as a position in the text, the start of the clicked
        // line, so a receiver gets the line through SCI_LINEFROMPOSITION.
        QObject::connect(w, &QsciScintillaBase::SCN_MARGINCLICK, w, [deliver](int position, int modifiers, int margin) {
            UI_TextNotification n;
            n.code = UI_TextNotification::kMarginClick;
            n.position = position;
            n.modifiers = modifiers;
            n.margin = margin;
            deliver(n);
        });
        // The signal is overloaded in the component, so its address alone would be ambiguous;
        // qOverload picks the form with four arguments. It is raised when an entry has been chosen
        // and before its text goes into the document.
        QObject::connect(w, qOverload<const char*, int, int, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), w,
                         [deliver](const char* selection, int position, int character, int) {
                             UI_TextNotification n;
                             n.code = UI_TextNotification::kCompletionChanged;
                             // Sets a choice apart from a mere move of the highlight: the next
                             // connection sends the same code without touching accept.
                             n.accept = true;
                             n.position = position;
                             n.character = character;
                             if (selection)
                                 n.text = selection;
                             // Counts bytes, not characters, and is 0 when the component passes no
                             // selection.
                             n.length = static_cast<int>(n.text.size());
                             deliver(n);
                         });
        // Raised as the highlight moves through the list. The document has not changed, so the
        // node can follow the highlighted entry, for example to report it, without treating it as
        // chosen.
        QObject::connect(w, &QsciScintillaBase::SCN_AUTOCSELECTIONCHANGE, w,
                         [deliver](const char* selection, int row, int) {
                             UI_TextNotification n;
                             n.code = UI_TextNotification::kCompletionChanged;
                             n.position = row;
                             if (selection)
                                 n.text = selection;
                             n.length = static_cast<int>(n.text.size());
                             deliver(n);
                         });
        // The list was closed without a choice. The code is the same as for a finished completion
        // below, but no text is set, so a receiver can tell the two apart by it.
        QObject::connect(w, &QsciScintillaBase::SCN_AUTOCCANCELLED, w, [deliver] {
            UI_TextNotification n;
            n.code = UI_TextNotification::kCompletionEnded;
            deliver(n);
        });
        // Comes after the chosen text is in the document. An accepted entry therefore yields
        // kCompletionChanged with accept set first and kCompletionEnded with the text second.
        QObject::connect(w, &QsciScintillaBase::SCN_AUTOCCOMPLETED, w,
                         [deliver](const char* selection, int position, int character, int) {
                             UI_TextNotification n;
                             n.code = UI_TextNotification::kCompletionEnded;
                             n.position = position;
                             n.character = character;
                             if (selection)
                                 n.text = selection;
                             deliver(n);
                         });
    }
    // The node is cut off before the widget is deleted, so nothing reaches it during the teardown.
    // The pointer is already null if a parent widget was destroyed earlier, and deleting again is
    // avoided. Members are destroyed after this body, so the marker images outlive the component
    // that was given their addresses.
    ~QtEngine() override
    {
        if (m_widget) {
            m_widget->Detach();
            delete m_widget.data();
        }
    }
    // A copy would claim the same widget, and the component holds addresses into this object's
    // marker images, so the engine cannot be duplicated.
    QtEngine(const QtEngine&) = delete;
    QtEngine& operator=(const QtEngine&) = delete;

    // Answers 0 once the widget is gone, which a caller cannot tell from a real result of 0, such
    // as a caret at the start of the text.
    std::intptr_t Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        if (!m_widget)
            return 0;
        // This is the one message whose lParam is looked into; for it, lParam is the address of
        // the family name. The substitution must exist before the component creates its font, so
        // it comes ahead of the forwarding.
        if (message == SCI_STYLESETFONT)
            SubstituteMissingFamily(reinterpret_cast<const char*>(lParam));
        return m_widget->SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
    }
    // Decodes the picture, stores it in the engine and hands the component its address. Calling it
    // again for the same marker replaces the stored image and defines the marker anew.
    void DefineMarkerImage(int marker, const std::vector<std::uint8_t>& png, double scale) override
    {
        if (!m_widget)
            return;
        QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()))
                           .convertToFormat(QImage::Format_RGBA8888);
        // Empty or undecodable data gives a null image, and converting that stays null. Returning
        // before the map is touched leaves an earlier image of this marker in place and in use.
        if (image.isNull())
            return;
        // This build of the component takes the image itself for a marker,
        // not its pixels; the engine keeps it while the marker may show it.
        QImage& kept = m_markerImages[marker];
        // A std::map does not move its entries when others are added, so the address given out
        // below stays valid as more markers are defined. A container that shifts its elements
        // would leave the component with stale pointers.
        kept = std::move(image);
        // Width, height and scale are settings the component applies to the next image defined, so
        // all three must be sent before SCI_MARKERDEFINERGBAIMAGE; otherwise the marker would take
        // the size of the previous one.
        Send(SCI_RGBAIMAGESETWIDTH, static_cast<std::uintptr_t>(kept.width()), 0);
        Send(SCI_RGBAIMAGESETHEIGHT, static_cast<std::uintptr_t>(kept.height()), 0);
        // The component expects percent, and scales below 1 are raised to 1: 2.0 becomes 200, 1.5
        // becomes 150, and 0.5 becomes 100. The cast drops any fraction.
        Send(SCI_RGBAIMAGESETSCALE, static_cast<std::uintptr_t>(std::max(1.0, scale) * 100), 0);
        Send(SCI_MARKERDEFINERGBAIMAGE, static_cast<std::uintptr_t>(marker), reinterpret_cast<std::intptr_t>(&kept));
    }
    // With OtherFocusReason the widget's focusInEvent reports 3 to the node, so focus given by
    // code is not mistaken for a mouse click.
    void TakeFocus() override
    {
        if (m_widget)
            m_widget->setFocus(Qt::OtherFocusReason);
    }
    bool HasFocus() const override { return m_widget && m_widget->hasFocus(); }
    // Maps from the viewport, the inner area the text is drawn in, and not from the outer widget,
    // whose frame would shift the result. With the viewport's corner at (100, 50) on the screen,
    // local (10, 20) gives (110, 70). Without a widget the point comes back unchanged, still
    // local.
    nubraui::ui::PointF MapToGlobal(nubraui::ui::PointF local) const override
    {
        if (!m_widget)
            return local;
        const QPointF global = m_widget->viewport()->mapToGlobal(QPointF(local.x, local.y));
        return {static_cast<float>(global.x()), static_cast<float>(global.y())};
    }
    // Null once the widget is destroyed. The engine remains the owner, so a caller may place the
    // widget in a layout but should not keep the pointer beyond the engine's life.
    QWidget* Widget() const { return m_widget.data(); }

private:
    // Turns null by itself when Qt deletes the widget, for instance together with its parent
    // window. It does not own in the C++ sense; the delete is done by hand in the destructor.
    QPointer<EditorWidget> m_widget;
    // Holds one image for each marker number. The component refers to these entries by address, so
    // an entry must not be erased while its marker is defined; here they stay until the engine is
    // destroyed.
    std::map<int, QImage> m_markerImages;
};

} // namespace

// Registers the factory and creates nothing yet; a widget comes into being when the factory is
// called for an editor. The engine keeps that editor by reference, so the engine must be destroyed
// before the editor's memory goes away.
void InstallQtTextEditor()
{
    SetEngineFactory([](UI_TextEditor& editor) { return std::make_unique<QtEngine>(editor); });
}

// Gives null in three cases: the editor has no engine, its engine is of another kind, or the
// widget was already destroyed. dynamic_cast handles the first two, as it turns a null pointer
// into null. QtEngine is private to this source, so other code gets at the widget through this
// function.
QWidget* EditorWidgetOf(const UI_TextEditor& editor)
{
    auto* engine = dynamic_cast<QtEngine*>(editor.GetEngine());
    return engine ? engine->Widget() : nullptr;
}

} // namespace nubratexteditor
