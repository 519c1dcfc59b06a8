// ITextBehavior: the editing interface of text objects on the stage. The
// stage view, the text tool, the inspector, find and replace and scripts
// edit text only through it. Text arguments are UTF-16; positions are
// character indices from 0 (a classic text's last character is always a
// carriage return), or paragraph and column.
#pragma once

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CArchive;
class CPicObj;
class CTextStyle;

class ITextBehavior
{
public:
    virtual CPicObj* GetPicObj() = 0;
    virtual void ReplaceText(const CString& text, int start, int length) = 0;
    virtual void ReplaceText(const CString& text, int startParagraph, int startColumn, int endParagraph,
                             int endColumn) = 0;
    virtual void DeleteText(int start, int length) = 0;
    virtual int GetLength() = 0;
    virtual bool IsValid() = 0;
    virtual bool IsRange() = 0;
    virtual void GetRange(int& start, int& end, bool wholeWords) = 0;
    virtual void Select(int start, int length, bool) = 0;
    virtual bool GetTextAfterParagraphPosition(int paragraph, int column, CString& out) = 0;
    virtual int GetRawIndex(int paragraph, int column) = 0;
    virtual void SetSelection(int startParagraph, int startColumn, int endParagraph, int endColumn, bool) = 0;
    virtual bool GetLineAndIndexForRawIndex(int index, int& paragraph, int& column) = 0;
    virtual CString GetInstanceName() = 0;
    virtual CString GetStringId() = 0;
    virtual void SetStringIdDirect(const CString& id) = 0;
    virtual void SetText(const CString& text) = 0;
    virtual void InsertChars(const CString& text) = 0;
    virtual void ClearSelection() = 0;
    virtual bool HasSelection() = 0;
    virtual void CopySelection(CArchive& ar) = 0;
    virtual void Paste(CArchive& ar) = 0;
    virtual CString GetVariable() = 0;
    virtual bool Empty() = 0;
    virtual bool IsEditable() = 0;
    virtual void GetExtent(SRECT* out) = 0;
    virtual bool IsVertical() = 0;
    virtual bool IsVeldsparText() = 0;
    virtual bool IsVeldsparPointText() = 0;
    virtual uint32_t GetStyle(CTextStyle* out, bool selectionOnly) = 0;
    virtual void ApplyStyle(CTextStyle* style, int mask, bool selectionOnly) = 0;

protected:
    ~ITextBehavior() = default;
};
