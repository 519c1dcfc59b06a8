/*
 * Supplies the one broadcaster behind each document change message, and the constructor of the
 * only message that has one with arguments. The getters share one shape: a function-local static,
 * constructed during the first call and returned by reference, so senders and listeners in
 * different modules meet at the same object. The language makes that first construction
 * thread-safe, but the guarantee does not extend to registering or broadcasting afterwards. A new
 * message needs its type and getter declaration in the header and a matching definition here.
 */
#include "ksadocmodel/messaging/src/Messages.h"

namespace ksadocmodel::messaging {

// Takes the old version, ActionScript version and player first, then the new three, while the
// members are declared with strings before numbers. The initializers follow the declaration order,
// which is the order C++ runs them in whatever is written here. The four int32_t arguments convert
// silently into one another, so a call with old and new swapped still compiles. The strings are
// copied into the message; the document is kept only as a pointer.
PlayerTargetAutoUpdatedMessage::PlayerTargetAutoUpdatedMessage(CSketchDoc* doc_, const CString& profileName_,
    int32_t oldVersion_, int32_t oldActionScriptVersion_, const CString& oldPlayer_, int32_t newVersion_,
    int32_t newActionScriptVersion_, const CString& newPlayer_)
    : doc(doc_), profileName(profileName_), oldPlayer(oldPlayer_), newPlayer(newPlayer_), oldVersion(oldVersion_),
      oldActionScriptVersion(oldActionScriptVersion_), newVersion(newVersion_),
      newActionScriptVersion(newActionScriptVersion_)
{
}

// The broadcasters live for the whole process and belong to no document;
// each is made on first use so that no order of static construction matters.

ConstBroadcaster<GuideMovedMessage>& GetGuideMovedMessageBroadcaster()
{
    static ConstBroadcaster<GuideMovedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<ExportInvisibleLayersUpdatedMessage>& GetExportInvisibleLayersUpdatedMessageBroadcaster()
{
    static ConstBroadcaster<ExportInvisibleLayersUpdatedMessage> broadcaster;
    return broadcaster;
}

// The message has no fields, so a listener learns that some layer changed but not which one or in
// which document; it has to look up the current state itself.
ConstBroadcaster<LayerChangedMessage>& GetLayerChangedMessageBroadcaster()
{
    static ConstBroadcaster<LayerChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<PageChangedMessage>& GetPageChangedMessageBroadcaster()
{
    static ConstBroadcaster<PageChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<SwcAddedMessage>& GetSwcAddedMessageBroadcaster()
{
    static ConstBroadcaster<SwcAddedMessage> broadcaster;
    return broadcaster;
}

// The message carries two pages that may differ: the one whose undo item is applied and the one
// recorded in the item. Listeners must pick the right one.
ConstBroadcaster<UndoChangeEditContextMessage>& GetUndoChangeEditContextMessageBroadcaster()
{
    static ConstBroadcaster<UndoChangeEditContextMessage> broadcaster;
    return broadcaster;
}

// The message type here has no Message suffix although the getter's name does, which matters when
// searching for its uses.
ConstBroadcaster<DocumentPlayerChanged>& GetDocumentPlayerChangedMessageBroadcaster()
{
    static ConstBroadcaster<DocumentPlayerChanged> broadcaster;
    return broadcaster;
}

ConstBroadcaster<MovieTargetChangedMessage>& GetMovieTargetChangedMessageBroadcaster()
{
    static ConstBroadcaster<MovieTargetChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<TransactionEndMessage>& GetTransactionEndMessageBroadcaster()
{
    static ConstBroadcaster<TransactionEndMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<FontsChangedMessage>& GetFontsChangedMessageBroadcaster()
{
    static ConstBroadcaster<FontsChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<FramePerSecondChangedMessage>& GetFramePerSecondChangedMessageBroadcaster()
{
    static ConstBroadcaster<FramePerSecondChangedMessage> broadcaster;
    return broadcaster;
}

// The create, merge and complete messages have identical fields but are separate types, so one
// class can listen to all three with separate overloads, and a sender cannot post one to another's
// broadcaster.
ConstBroadcaster<CreateTransactionMessage>& GetCreateTransactionMessageBroadcaster()
{
    static ConstBroadcaster<CreateTransactionMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<MergeTransactionMessage>& GetMergeTransactionMessageBroadcaster()
{
    static ConstBroadcaster<MergeTransactionMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<CompleteTransactionMessage>& GetCompleteTransactionMessageBroadcaster()
{
    static ConstBroadcaster<CompleteTransactionMessage> broadcaster;
    return broadcaster;
}

// The one broadcaster here that passes its message by non-const reference, because a listener
// writes currentLayer into it. ConstBroadcaster would make that write impossible. The sender has
// to broadcast a named object and read currentLayer after the call returns; a temporary would not
// bind to the reference.
orrin::messaging::Broadcaster<PreApplyUndoRedoMessage&>& GetPreApplyUndoRedoMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<PreApplyUndoRedoMessage&> broadcaster;
    return broadcaster;
}

// Const again: here currentLayer is information for the listeners, not a slot for them to fill.
ConstBroadcaster<PostApplyUndoRedoMessage>& GetPostApplyUndoRedoMessageBroadcaster()
{
    static ConstBroadcaster<PostApplyUndoRedoMessage> broadcaster;
    return broadcaster;
}

// A default-built message has drawBounds true, while the other flags in these messages start as
// false, so a sender that means to turn the bounds off must set it.
ConstBroadcaster<ViewDraw3DBoundMessage>& GetViewDraw3DBoundMessageBroadcaster()
{
    static ConstBroadcaster<ViewDraw3DBoundMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<DocPageDeletedMessage>& GetDocPageDeletedMessageBroadcaster()
{
    static ConstBroadcaster<DocPageDeletedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<DocPageDestructedMessage>& GetDocPageDestructedMessageBroadcaster()
{
    static ConstBroadcaster<DocPageDestructedMessage> broadcaster;
    return broadcaster;
}

// The direction travels as text, so listeners compare strings and a misspelt value would go
// unnoticed by the compiler.
ConstBroadcaster<UndoRedoMessage>& GetUndoRedoMessageBroadcaster()
{
    static ConstBroadcaster<UndoRedoMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<UpdateActionTextMessage>& GetUpdateActionTextMessageBroadcaster()
{
    static ConstBroadcaster<UpdateActionTextMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<NonEmptyActionContainerAddedMessage>& GetNonEmptyActionContainerAddedMessageBroadcaster()
{
    static ConstBroadcaster<NonEmptyActionContainerAddedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<NonEmptyActionContainerRemovedMessage>& GetNonEmptyActionContainerRemovedMessageBroadcaster()
{
    static ConstBroadcaster<NonEmptyActionContainerRemovedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<ActionTextContainerReleasedMessage>& GetActionTextContainerReleasedMessageBroadcaster()
{
    static ConstBroadcaster<ActionTextContainerReleasedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<PlayerTargetAutoUpdatedMessage>& GetPlayerTargetAutoUpdatedMessageBroadcaster()
{
    static ConstBroadcaster<PlayerTargetAutoUpdatedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<DocumentSavedMessage>& GetDocumentSavedMessageBroadcaster()
{
    static ConstBroadcaster<DocumentSavedMessage> broadcaster;
    return broadcaster;
}

// The getter says Change where the message type says Changed, so a search for one name misses the
// other.
ConstBroadcaster<DocumentMediaListChangedMessage>& GetDocumentMediaListChangeMessageBroadcaster()
{
    static ConstBroadcaster<DocumentMediaListChangedMessage> broadcaster;
    return broadcaster;
}

// Named without the Get prefix of the other getters, but it behaves the same.
ConstBroadcaster<GainFocusForThisDocMessage>& GainFocusForThisDocMessageBroadcaster()
{
    static ConstBroadcaster<GainFocusForThisDocMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<LayerNameChangedMessage>& GetLayerNameChangedMessageBroadcaster()
{
    static ConstBroadcaster<LayerNameChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<RedrawActiveStechViewMessage>& GetRedrawActiveStechViewMessageBroadcaster()
{
    static ConstBroadcaster<RedrawActiveStechViewMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<TransactionDescriptorUpdatedMessage>& GetTransactionDescriptorUpdatedMessageBroadcaster()
{
    static ConstBroadcaster<TransactionDescriptorUpdatedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<MediaElemDestructedMessage>& GetMediaElemDestructedMessageBroadcaster()
{
    static ConstBroadcaster<MediaElemDestructedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<SelectionDirtyMessage>& GetSelectionDirtyMessageBroadcaster()
{
    static ConstBroadcaster<SelectionDirtyMessage> broadcaster;
    return broadcaster;
}

// Serves both kinds of selection change, so a listener has to test frameSelection before using it.
ConstBroadcaster<SelectionChangedMessage>& GetSelectionChangedMessageBroadcaster()
{
    static ConstBroadcaster<SelectionChangedMessage> broadcaster;
    return broadcaster;
}

ConstBroadcaster<RemoveTempImageLinkMessage>& GetRemoveTempImageLinkMessageBroadcaster()
{
    static ConstBroadcaster<RemoveTempImageLinkMessage> broadcaster;
    return broadcaster;
}

} // namespace ksadocmodel::messaging
