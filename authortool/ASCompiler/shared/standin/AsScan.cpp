/*
 * Keeps a stack of source streams whose top supplies the current line and module number. The
 * scanner owns what is on the stack and deletes it at the end, but a popped stream is no longer
 * its to delete, so a caller must fetch it with GetCurrentStream before PopStream.
 */
#include "ASCompiler/shared/standin/AsScan.h"

#include "ASCompiler/shared/AsCompiler.h"

AsScan::AsScan(AsCompiler* context) : m_context(context) {}

AsScan::~AsScan()
{
    ClearStreamStack();
}

void AsScan::ClearStreamStack()
{
    while (m_streams.GetCount() > 0) {
        AsStream* top = m_streams[m_streams.GetCount() - 1];
        // Removed before the delete, so the stack never holds a deleted stream.
        m_streams.SetCount(m_streams.GetCount() - 1);
        delete top;
    }
}

void AsScan::PushStream(AsStream* stream)
{
    if (!stream)
        return;
    m_streams.Append(stream);
    auto* text = dynamic_cast<AsStrStream*>(stream);
    // Runs after the append, so the new stream is already the current one when AddScript is
    // called.
    if (m_context && text && text->recordForDebug && (m_context->GetParseFlags() & kAsParseDebug))
        m_context->AddScript(text->GetModuleId(), text->GetModuleName(), text->GetText(), text->GetScriptTag());
}

void AsScan::PopStream()
{
    if (m_streams.GetCount() > 0)
        m_streams.SetCount(m_streams.GetCount() - 1);
}

AsStream* AsScan::GetCurrentStream() const
{
    return m_streams.GetCount() > 0 ? m_streams[m_streams.GetCount() - 1] : nullptr;
}

int AsScan::GetLineNumber() const
{
    const AsStream* top = GetCurrentStream();
    return top ? top->line : 0;
}

int AsScan::GetModuleNumber() const
{
    // A top stream that is no AsStrStream gives 0, as an empty stack does.
    const auto* top = dynamic_cast<const AsStrStream*>(GetCurrentStream());
    return top ? top->GetModuleId() : 0;
}
