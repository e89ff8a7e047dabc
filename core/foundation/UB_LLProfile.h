// UB_LLProfile.h — CB_LLProfile, a profile (ini-style) view over a container: sections are the
// nested arrays of the container by number, entries the text items of a section by number,
// and numbers are kept as their decimal text.
#pragma once

class CB_LLArray;
class CString;
class CWString;

class CB_LLProfile {
public:
    // A view over array, which the caller keeps and stores; the view never deletes it.
    explicit CB_LLProfile(CB_LLArray* array);
    virtual ~CB_LLProfile();

    // The section's nested array, appended to the array's current target (not pushed) when
    // missing; null when it cannot be made.
    CB_LLArray* GetSection(long section);
    // The entry's text in sectionArray, made with an empty text when no item has the entry's
    // ID; null when the first item with that ID is not a text.
    CString* GetEntry(CB_LLArray* sectionArray, long entry);
    // The entry's text when section and entry exist; nothing is made. Null otherwise.
    CString* FindEntry(long section, long entry);

    // Reads never fail and make nothing: a missing entry gives the default. Each answers 1.
    short GetString(CString& out, long section, long entry, char* def);  // null def: empty
    // The entry's text as SetWString stores it (UTF-8); a text that is not UTF-8 is read as
    // Mac Roman, as SetString stores it.
    short GetWString(CWString& out, long section, long entry, unsigned short* def);
    // The decimal value of the entry's text (its leading digits, 0 for none), or def.
    short GetInt32(long& out, long section, long entry, long def);

    // Writes make the section and the entry as needed: 1, or 0 when the entry's ID is held by
    // an item of another kind (that item stays as it was).
    short SetString(long section, long entry, char* text);
    short SetInt32(long section, long entry, long value);            // its decimal text
    short SetWString(long section, long entry, CWString& value);     // its UTF-8 form

    // The first item with the section's ID in the array: 1, or 0 when there is none.
    short DeleteSection(long section);
    // The first item with the entry's ID in the section, which is made when missing: 1, or 0.
    short DeleteEntry(long section, long entry);

private:
    CB_LLArray* mArray;
};
