// The document model's change messages. Each change has its own plain message
// type and one process-wide broadcaster, reached through its getter. Senders
// fill a message on their stack and broadcast it; listeners register once and
// receive the messages of every document, so they check the document or page
// a message names first. Pointers in messages are borrowed.
//
// Broadcasts are synchronous and on the main thread (see orrin/Messaging.h
// for the rules listeners may rely on). PreApplyUndoRedoMessage is broadcast
// by non-const reference: a listener that shows the page fills in its
// current layer.
#pragma once

#include <cstdint>

#include "mivrel/String.h"
#include "orrin/Messaging.h"

class CActionTextContainer;
class CDocumentPage;
class CFrameSelectionList;
class CGuideLine;
class CMediaElem;
class CPicLayer;
class CPicSymbol;
class CSketchDoc;
class CSwc;
class CUndoTransaction;

namespace ksadocmodel::messaging {

struct GuideMovedMessage
{
    CGuideLine* guide = nullptr;  // null: all scale-9 guides of a symbol page were replaced
    bool finished = false;
};

struct ExportInvisibleLayersUpdatedMessage
{
    CSketchDoc* doc = nullptr;
    bool exportInvisibleLayers = false;
};

struct LayerChangedMessage
{
};

struct PageChangedMessage
{
};

struct SwcAddedMessage
{
    CSwc* swc = nullptr;
};

struct UndoChangeEditContextMessage
{
    CDocumentPage* page = nullptr;         // the page whose undo item is applied
    CDocumentPage* contextPage = nullptr;  // the page recorded in the item
    CPicSymbol* symbol = nullptr;          // may be null
    int64_t contextKind = 0;
};

struct DocumentPlayerChanged
{
};

struct MovieTargetChangedMessage
{
    CSketchDoc* doc = nullptr;  // may be null
};

struct TransactionEndMessage
{
};

struct FontsChangedMessage
{
    bool fontSetChanged = false;
};

struct FramePerSecondChangedMessage
{
    int32_t oldRate = 0;
    int32_t newRate = 0;
};

struct CreateTransactionMessage
{
    CDocumentPage* page = nullptr;
    CUndoTransaction* transaction = nullptr;
};

struct MergeTransactionMessage
{
    CDocumentPage* page = nullptr;
    CUndoTransaction* transaction = nullptr;
};

struct CompleteTransactionMessage
{
    CDocumentPage* page = nullptr;
    CUndoTransaction* transaction = nullptr;
};

struct PreApplyUndoRedoMessage
{
    CDocumentPage* page = nullptr;
    CUndoTransaction* transaction = nullptr;
    CPicLayer* currentLayer = nullptr;  // null when sent; filled in by a listener
};

struct PostApplyUndoRedoMessage
{
    CDocumentPage* page = nullptr;
    CUndoTransaction* transaction = nullptr;
    CPicLayer* currentLayer = nullptr;
};

struct ViewDraw3DBoundMessage
{
    bool drawBounds = true;
};

struct DocPageDeletedMessage
{
    CSketchDoc* doc = nullptr;
};

struct DocPageDestructedMessage
{
    CSketchDoc* doc = nullptr;  // may be null
};

struct UndoRedoMessage
{
    CString action;  // "undo" or "redo"
};

struct UpdateActionTextMessage
{
    CActionTextContainer* container = nullptr;
    bool fromScript = false;
};

struct NonEmptyActionContainerAddedMessage
{
    CActionTextContainer* container = nullptr;
};

struct NonEmptyActionContainerRemovedMessage
{
    CActionTextContainer* container = nullptr;
};

struct ActionTextContainerReleasedMessage
{
    CActionTextContainer* container = nullptr;
};

struct PlayerTargetAutoUpdatedMessage
{
    PlayerTargetAutoUpdatedMessage() = default;
    PlayerTargetAutoUpdatedMessage(const PlayerTargetAutoUpdatedMessage&) = default;
    PlayerTargetAutoUpdatedMessage& operator=(const PlayerTargetAutoUpdatedMessage&) = default;
    PlayerTargetAutoUpdatedMessage(CSketchDoc* doc, const CString& profileName, int32_t oldVersion,
        int32_t oldActionScriptVersion, const CString& oldPlayer, int32_t newVersion,
        int32_t newActionScriptVersion, const CString& newPlayer);

    CSketchDoc* doc = nullptr;
    CString profileName;
    CString oldPlayer;
    CString newPlayer;
    int32_t oldVersion = -1;              // -1: could not be read from the profile
    int32_t oldActionScriptVersion = -1;  // -1: could not be read from the profile
    // A default message stands for no change at all: -1 is "none" here too.
    int32_t newVersion = -1;
    int32_t newActionScriptVersion = -1;
};

struct DocumentSavedMessage
{
};

struct DocumentMediaListChangedMessage
{
};

struct GainFocusForThisDocMessage
{
    CSketchDoc* doc = nullptr;
};

struct LayerNameChangedMessage
{
};

struct RedrawActiveStechViewMessage
{
    CSketchDoc* doc = nullptr;
};

struct TransactionDescriptorUpdatedMessage
{
};

struct MediaElemDestructedMessage
{
    CMediaElem* elem = nullptr;
};

struct SelectionDirtyMessage
{
    CDocumentPage* page = nullptr;
};

struct SelectionChangedMessage
{
    CDocumentPage* page = nullptr;
    CFrameSelectionList* frameSelection = nullptr;  // null: the object selection changed
};

struct RemoveTempImageLinkMessage
{
    CSketchDoc* doc = nullptr;
};

template <class Message>
using ConstBroadcaster = orrin::messaging::Broadcaster<const Message&>;
template <class Message>
using ConstListener = orrin::messaging::Listener<const Message&>;

ConstBroadcaster<GuideMovedMessage>& GetGuideMovedMessageBroadcaster();
ConstBroadcaster<ExportInvisibleLayersUpdatedMessage>& GetExportInvisibleLayersUpdatedMessageBroadcaster();
ConstBroadcaster<LayerChangedMessage>& GetLayerChangedMessageBroadcaster();
ConstBroadcaster<PageChangedMessage>& GetPageChangedMessageBroadcaster();
ConstBroadcaster<SwcAddedMessage>& GetSwcAddedMessageBroadcaster();
ConstBroadcaster<UndoChangeEditContextMessage>& GetUndoChangeEditContextMessageBroadcaster();
ConstBroadcaster<DocumentPlayerChanged>& GetDocumentPlayerChangedMessageBroadcaster();
ConstBroadcaster<MovieTargetChangedMessage>& GetMovieTargetChangedMessageBroadcaster();
ConstBroadcaster<TransactionEndMessage>& GetTransactionEndMessageBroadcaster();
ConstBroadcaster<FontsChangedMessage>& GetFontsChangedMessageBroadcaster();
ConstBroadcaster<FramePerSecondChangedMessage>& GetFramePerSecondChangedMessageBroadcaster();
ConstBroadcaster<CreateTransactionMessage>& GetCreateTransactionMessageBroadcaster();
ConstBroadcaster<MergeTransactionMessage>& GetMergeTransactionMessageBroadcaster();
ConstBroadcaster<CompleteTransactionMessage>& GetCompleteTransactionMessageBroadcaster();
orrin::messaging::Broadcaster<PreApplyUndoRedoMessage&>& GetPreApplyUndoRedoMessageBroadcaster();
ConstBroadcaster<PostApplyUndoRedoMessage>& GetPostApplyUndoRedoMessageBroadcaster();
ConstBroadcaster<ViewDraw3DBoundMessage>& GetViewDraw3DBoundMessageBroadcaster();
ConstBroadcaster<DocPageDeletedMessage>& GetDocPageDeletedMessageBroadcaster();
ConstBroadcaster<DocPageDestructedMessage>& GetDocPageDestructedMessageBroadcaster();
ConstBroadcaster<UndoRedoMessage>& GetUndoRedoMessageBroadcaster();
ConstBroadcaster<UpdateActionTextMessage>& GetUpdateActionTextMessageBroadcaster();
ConstBroadcaster<NonEmptyActionContainerAddedMessage>& GetNonEmptyActionContainerAddedMessageBroadcaster();
ConstBroadcaster<NonEmptyActionContainerRemovedMessage>& GetNonEmptyActionContainerRemovedMessageBroadcaster();
ConstBroadcaster<ActionTextContainerReleasedMessage>& GetActionTextContainerReleasedMessageBroadcaster();
ConstBroadcaster<PlayerTargetAutoUpdatedMessage>& GetPlayerTargetAutoUpdatedMessageBroadcaster();
ConstBroadcaster<DocumentSavedMessage>& GetDocumentSavedMessageBroadcaster();
ConstBroadcaster<DocumentMediaListChangedMessage>& GetDocumentMediaListChangeMessageBroadcaster();
ConstBroadcaster<GainFocusForThisDocMessage>& GainFocusForThisDocMessageBroadcaster();
ConstBroadcaster<LayerNameChangedMessage>& GetLayerNameChangedMessageBroadcaster();
ConstBroadcaster<RedrawActiveStechViewMessage>& GetRedrawActiveStechViewMessageBroadcaster();
ConstBroadcaster<TransactionDescriptorUpdatedMessage>& GetTransactionDescriptorUpdatedMessageBroadcaster();
ConstBroadcaster<MediaElemDestructedMessage>& GetMediaElemDestructedMessageBroadcaster();
ConstBroadcaster<SelectionDirtyMessage>& GetSelectionDirtyMessageBroadcaster();
ConstBroadcaster<SelectionChangedMessage>& GetSelectionChangedMessageBroadcaster();
ConstBroadcaster<RemoveTempImageLinkMessage>& GetRemoveTempImageLinkMessageBroadcaster();

} // namespace ksadocmodel::messaging
