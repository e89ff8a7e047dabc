// UInHiddenLinkFrame.cpp — how the hidden-links adapter reaches the text-box adapter of its
// frame: through a replaceable opener, by default the plug-in's text box bound to the frame.
#include "InHiddenLink.h"

#include <new>

#include "InTextBox.h"

namespace {

// The frame's text box: fitting, anchored-box tags and the link service's texts for links.
class TextBoxFrame final : public CInHiddenLinkFrame {
public:
    short Bind(lh::UID frame) { return mBox.Initalize(static_cast<long>(frame)); }
    short AdjustAutomaticTextFrame() override { return mBox.AdjustAutomaticTextFrame(); }
    short HandleAnchBoxTags(long start, long end) override { return mBox.HandleAnchBoxTags(start, end); }
    short ExecuteQueryForLink(CInHiddenLink& link, CTolvTagItem& tag, long offset) override
    {
        return mBox.ExecuteQueryForLink(link, tag, offset);
    }

private:
    CInTextBox mBox;
};

std::unique_ptr<CInHiddenLinkFrame> OpenTextBox(lh::UID frame)
{
    std::unique_ptr<TextBoxFrame> box(new (std::nothrow) TextBoxFrame);
    if (box == nullptr || box->Bind(frame) != 0)
        return nullptr;
    return box;
}

CInHiddenLinkFrameOpener gOpener = &OpenTextBox;

}  // namespace

void SetHiddenLinkFrameOpener(CInHiddenLinkFrameOpener opener)
{
    gOpener = opener != nullptr ? opener : &OpenTextBox;
}

std::unique_ptr<CInHiddenLinkFrame> OpenHiddenLinkFrame(lh::UID frame)
{
    return gOpener(frame);
}
