// UInHiddenLinkFrame.cpp — how the hidden-links adapter reaches the text-box adapter of its
// frame: through a replaceable opener, by default the text box that the host factory hands out.
#include "InHiddenLink.h"

#include "AdapterStubs.h"
#include "IOS_TextBox.h"
#include "ZIM_ObjectIds.h"

namespace {

// The factory's text box: fitting is part of its interface; the tag conversions are not.
class FactoryTextBox final : public CInHiddenLinkFrame {
public:
    explicit FactoryTextBox(IOS_TextBox* box) : mBox(box) {}
    ~FactoryTextBox() override { mBox->Release(); }
    short AdjustAutomaticTextFrame() override { return mBox->AdjustAutomaticTextFrame(); }
    short HandleAnchBoxTags(long, long) override { return -1; }
    short ExecuteQueryForLink(CInHiddenLink&, CTolvTagItem&, long) override { return -1; }

private:
    IOS_TextBox* mBox;
};

std::unique_ptr<CInHiddenLinkFrame> OpenFactoryTextBox(lh::UID frame)
{
    auto* box = static_cast<IOS_TextBox*>(CreateHostAdapter(kZIMObjTextBox));
    if (box == nullptr)
        return nullptr;
    if (box->Initalize(static_cast<long>(frame)) != 0) {
        box->Release();
        return nullptr;
    }
    return std::unique_ptr<CInHiddenLinkFrame>(new (std::nothrow) FactoryTextBox(box));
}

CInHiddenLinkFrameOpener gOpener = &OpenFactoryTextBox;

}  // namespace

void SetHiddenLinkFrameOpener(CInHiddenLinkFrameOpener opener)
{
    gOpener = opener != nullptr ? opener : &OpenFactoryTextBox;
}

std::unique_ptr<CInHiddenLinkFrame> OpenHiddenLinkFrame(lh::UID frame)
{
    return gOpener(frame);
}
