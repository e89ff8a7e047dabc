// UInAdapterLinkHooks.cpp — what the adapters library takes from the shell's hidden links: the
// link conversions the library adapter runs on the text frames it stores and places (an item
// stored in a library carries its links as visible link tags, a placed item turns them back into
// hidden links), and the hidden-link adapter the pages adapter searches master items with.
#include "InHiddenLink.h"

#include <new>

#include "InHidTxtHelper.h"
#include "InLibrary.h"
#include "InSpreadAndPages.h"
#include "InTextBox.h"

namespace {

// Removes the frame's zero-width no-break spaces and turns its link tags into hidden links:
// 1 when the frame had tags.
short TagsToHiddenLinks(const lh::UIDRef& frame)
{
    CInTextBox box;
    if (box.Initalize(static_cast<long>(frame.uid)) != 0)
        return 0;
    box.RemoveAllZeroSpaceNoBreaks();
    // A tag turned into a link leaves the text shorter by its keywords.
    long before = box.Length();
    return box.HandleTolv3Tags() == 0 && box.Length() != before ? 1 : 0;
}

short HiddenLinksToTags(const lh::UIDRef& frame)
{
    CInHiddenLink link;
    const long type = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
    if (link.Initalize(static_cast<long>(frame.uid), type, type, 0, 0) != 0)
        return 0;
    link.ReplaceHiddenByTag(frame.uid);
    return 1;
}

IOS_HiddenLink* MakeHiddenLink()
{
    return new (std::nothrow) CInHiddenLink;
}

}  // namespace

void InstallAdapterLinkHooks()
{
    CInLibrary::sTextSteps.tagsToHiddenLinks = &TagsToHiddenLinks;
    CInLibrary::sTextSteps.hiddenLinksToTags = &HiddenLinksToTags;
    CInSpreadAndPages::sHiddenLinkMaker = &MakeHiddenLink;
}

void RemoveAdapterLinkHooks()
{
    CInLibrary::sTextSteps = CInLibraryTextSteps();
    CInSpreadAndPages::sHiddenLinkMaker = nullptr;
}
