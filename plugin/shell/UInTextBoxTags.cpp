// UInTextBoxTags.cpp — CInTextBox: link tags and anchored-box tags in the story.
#include "InTextBox.h"

short CInTextBox::HandleTolv3Tags()
{
    return 0;
}

short CInTextBox::HandleAnchBoxTags(long, long)
{
    return 0;
}

short CInTextBox::InsertBoxAnchored(long, long)
{
    return -1;
}
