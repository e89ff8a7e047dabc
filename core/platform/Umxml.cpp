// Umxml.cpp — Cmxml over Mini-XML. Loaded without a type callback, Mini-XML keeps character
// data as one text node per blank-separated word; the text readers rely on that.
#include "platform/Umxml.h"

#include <mxml.h>

#include <cstring>

#include "foundation/ZIM_globale.h"

namespace {

mxml_node_t* FirstTextBelow(mxml_node_t* node)
{
    while (node != nullptr && mxmlGetType(node) == MXML_ELEMENT)
        node = mxmlGetFirstChild(node);
    return node != nullptr && mxmlGetType(node) == MXML_TEXT ? node : nullptr;
}

}  // namespace

Cmxml::Cmxml(CString& text)
{
    SetWithCString(text);
}

Cmxml::~Cmxml()
{
    if (mTree != nullptr)
        mxmlDelete(mTree);
}

short Cmxml::SetWithCString(CString& text)
{
    if (mTree != nullptr)
        return kZIMErr_NotFound;
    if (text.Get() == nullptr || text.Len() == 0)
        return kZIMErr_NotSupported;
    mTree = mxmlLoadString(nullptr, text.Get(), MXML_NO_CALLBACK);
    return mTree != nullptr ? 0 : kZIMErr_Missing;
}

mxml_node_t* Cmxml::SelectTag(char* name, char* attribute, char* value, mxml_node_t* start)
{
    if (mTree == nullptr)
        return nullptr;
    mxml_node_t* from = start != nullptr ? start : mTree;
    // Below from only: the walk ends where from's subtree ends.
    return mxmlFindElement(from, from, name, attribute, attribute != nullptr ? value : nullptr, MXML_DESCEND);
}

short Cmxml::GetTagText(CString& out, mxml_node_t* node)
{
    out.SetNil();
    if (mTree == nullptr || node == nullptr)
        return kZIMErr_NotFound;
    if (mxmlGetType(node) == MXML_ELEMENT) {
        node = mxmlGetFirstChild(node);
        if (node == nullptr)
            return kZIMErr_NotFound;
    }
    if (mxmlGetType(node) != MXML_TEXT)
        return kZIMErr_NotFound;
    const char* text = mxmlGetText(node, nullptr);
    out.Set(const_cast<char*>(text != nullptr ? text : ""));
    return 0;
}

short Cmxml::GetTagAttribute(CString& out, char* name, mxml_node_t* node)
{
    out.SetNil();
    if (mTree == nullptr || node == nullptr || mxmlGetType(node) != MXML_ELEMENT)
        return kZIMErr_NotFound;
    if (const char* value = mxmlElementGetAttr(node, name))
        out.Set(const_cast<char*>(value));
    return 0;
}

mxml_node_t* Cmxml::SelectTagWithValue(char* name, char* value, mxml_node_t* start)
{
    mxml_node_t* element = SelectTag(name, nullptr, nullptr, start);
    mxml_node_t* text = FirstTextBelow(element);
    if (text == nullptr)
        return nullptr;
    CString found;
    if (GetTagText(found, text) != 0)
        return nullptr;
    return found.Compare(value) ? text : nullptr;
}

short Cmxml::SetupNextElement(CmxmlCursor& cursor, mxml_node_t* parent, char* name)
{
    if (mTree == nullptr)
        return kZIMErr_NotFound;
    cursor.parent = parent;
    cursor.name.Set(name != nullptr ? name : const_cast<char*>(""));
    cursor.current = parent != nullptr ? mxmlGetFirstChild(parent) : nullptr;
    return 0;
}

mxml_node_t* Cmxml::NextElement(CmxmlCursor& cursor)
{
    if (mTree == nullptr)
        return nullptr;
    const char* wanted = cursor.name.Get() != nullptr ? cursor.name.Get() : "";
    while (cursor.current != nullptr) {
        mxml_node_t* node = cursor.current;
        cursor.current = mxmlGetNextSibling(node);
        if (mxmlGetType(node) != MXML_ELEMENT)
            continue;
        const char* name = mxmlGetElement(node);
        if (strcmp(name != nullptr ? name : "", wanted) == 0)
            return node;
    }
    return nullptr;
}
