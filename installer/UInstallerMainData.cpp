// UInstallerMainData.cpp — CInstallerMain's install description: reading it, deriving the
// agreement documents and run-external pages, checking it, and walking its products and
// components in the current language.
#include <new>

#include "foundation/UFile.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"

namespace {

// Loads the install description into a tree and hands out plain pointers into it, so none of them
// may outlive mDescription. InitInstaller comes first: it reads the tree, notes the German and
// English product lists and puts the full document paths into mInfo. CheckInstallData and the
// product walk then work on the list CurrentProductList picks for the language in force.
// Sub-arrays are gathered through SubArrays, whose snapshots keep one walk from disturbing
// another.
const char kSourceFile[] = "UInstallerMain";
// A source folder is copied from the installer's own tree only.
const char kSourceOutside[] = "Source outside the installer's folder: [%s] %03ld %s";

// The text of a description item; empty when it is missing.
void Text(CB_LLArray* array, long id, CString& out)
{
    out.Set(array != nullptr ? array->GetAsChar(id) : ZIM_Lit(""));
}

short Language(CB_LLArray* array, long id)
{
    return static_cast<short>(array->GetValue<long>(id, 0));
}

}  // namespace

// Uses the container's own item cursor, rewound first, and finishes with it before returning, so a
// caller may walk the same container again inside its loop. The pointers still belong to the
// container. A null container gives an empty vector, which lets callers pass on a missing list or
// product unchecked.
std::vector<CB_LLArray*> CInstallerMain::SubArrays(CB_LLArray* container, long id)
{
    std::vector<CB_LLArray*> found;
    if (container == nullptr)
        return found;
    container->SetupNextItem();
    while (CB_LLArray* sub = container->NextCB_LLArray(id, nullptr))
        found.push_back(sub);
    return found;
}

// The constructor does the work: it gets the path by address and rewrites it in place, and the
// object is not needed afterwards.
void CInstallerMain::MakeFullPath(CString& path)
{
    COS_FileSystem translator(&path);
}

short CInstallerMain::IsRunExternalComponent(CB_LLArray* component)
{
    CString source;
    Text(component, kComp_Source, source);
    source.ToUpper();
    // Compare answers nonzero for equal texts. After ToUpper "%run%" matches too; a null component
    // reads as empty text and gives 0.
    return source.Compare(ZIM_Lit("%RUN%")) != 0 ? 1 : 0;
}

// Reads into a local tree first, so a failed read leaves the former description and both list
// pointers as they were. Answers 0 even when the tree holds no agreement or product; finding that
// out is left to CheckInstallData.
short CInstallerMain::InitInstaller()
{
    std::unique_ptr<CB_LLArray> description(new (std::nothrow) CB_LLArray());
    if (description == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    CString path(const_cast<char*>(kDescriptionPath));
    short err = description->ReadFromFile(path.Get());
    if (err != 0) {
        ZIM_AddErrorf(kSourceFile, 464, err, 0, "Could not read: %s", path.Get());
        return err;
    }
    mDescription = std::move(description);
    // Both pointed into the tree just replaced. Cleared, a language the new tree lacks counts as
    // having no list.
    mEnglishList = mGermanList = nullptr;

    // Agreement documents: the first settings array; a later entry of a language wins.
    std::vector<CB_LLArray*> settings = SubArrays(mDescription.get(), kInstKey_Settings);
    if (!settings.empty()) {
        for (CB_LLArray* license : SubArrays(settings.front(), kInstKey_License)) {
            CString document;
            Text(license, kInstKey_LicensePath, document);
            short language = Language(license, kInstKey_LicenseLanguage);
            if (language != kInstLangGerman && language != kInstLangEnglish)
                continue;
            MakeFullPath(document);
            (language == kInstLangGerman ? mInfo.mLicenseGer : mInfo.mLicenseEng).Set(document);
        }
    }

    // Product lists; each supplies the run-external page of its language: field 7 of the
    // first product that has components and names one.
    for (CB_LLArray* list : SubArrays(mDescription.get(), kInstKey_ProductList)) {
        // When two lists have the same language, the list pointer goes to the later one, but the
        // page path changes only if that later list names a page.
        short language = Language(list, kInstKey_ListLanguage);
        if (language != kInstLangGerman && language != kInstLangEnglish)
            continue;
        (language == kInstLangGerman ? mGermanList : mEnglishList) = list;
        for (CB_LLArray* product : SubArrays(list, kInstKey_Product)) {
            CString page;
            Text(product, kProd_MinHostVersion, page);
            // If the first product has no components and the second has some and names a page, the
            // second's page is taken and the search of this list ends.
            if (SubArrays(product, kInstKey_Component).empty() || page.Len() == 0)
                continue;
            MakeFullPath(page);
            (language == kInstLangGerman ? mInfo.mRunPageGer : mInfo.mRunPageEng).Set(page);
            break;
        }
    }
    return 0;
}

// Any other language gives null, which SubArrays turns into no products, so CheckInstallData then
// fails with its "No Product" finding.
CB_LLArray* CInstallerMain::CurrentProductList()
{
    switch (GetLanguage()) {
    case kInstLangGerman:
        return mGermanList;
    case kInstLangEnglish:
        return mEnglishList;
    default:
        return nullptr;
    }
}

// Carries on after a finding, so that one run puts all of them on the error list. The answer is -1
// as soon as one finding was marked as failing, else 0.
short CInstallerMain::CheckInstallData()
{
    bool failed = false;
    auto finding = [&](long line, bool fails, const char* format, auto... args) {
        ZIM_AddErrorf(kSourceFile, line, -1, -1, format, args...);
        if (fails)
            failed = true;
    };
    // The run-external pages are the same two files for every component that needs them:
    // each is looked for once, when the first such component comes, and reported at each.
    enum class Found { NotAsked, Yes, No };
    Found engPage = Found::NotAsked, gerPage = Found::NotAsked;
    auto exists = [](Found& known, char* path) {
        if (known == Found::NotAsked)
            known = ZIM_FileExist(path) ? Found::Yes : Found::No;
        return known == Found::Yes;
    };
    long products = 0;
    for (CB_LLArray* product : SubArrays(CurrentProductList(), kInstKey_Product)) {
        ++products;
        CString tag, name;
        Text(product, kProd_Tag, tag);
        Text(product, kProd_Name, name);
        long ordinal = 0;
        for (CB_LLArray* component : SubArrays(product, kInstKey_Component)) {
            ++ordinal;
            if (IsRunExternalComponent(component)) {
                CString written, installer;
                Text(component, kComp_Destination, written);
                installer.Set(written);
                MakeFullPath(installer);
                // A plain folder does not count as an installer. This finding is only noted and
                // does not fail the check by itself.
                if (!IsFileOrBundle(static_cast<long>(OS_FileFolderType(installer.Get()))))
                    finding(705, false, "Missing Installer: [%s] %03ld %s", tag.Get(), ordinal, written.Get());
                // Both pages are required, whichever language is in force, since the check runs on
                // one language's list only.
                if (!exists(engPage, mInfo.mRunPageEng.Get()))
                    finding(712, true, "Installer Htm Eng Missing: %s", mInfo.mRunPageEng.Get());
                if (!exists(gerPage, mInfo.mRunPageGer.Get()))
                    finding(719, true, "Installer Htm Ger Missing: %s", mInfo.mRunPageGer.Get());
            } else {
                CString written, source;
                Text(component, kComp_Source, written);
                source.Set(written);
                MakeFullPath(source);
                // Only a folder that exists goes on to OwnItem, so a source gives at most one
                // finding. With the tag ABC, a missing folder of the third component is reported
                // as "[ABC] 003" and the path as written.
                if (!ZIM_IsFolder(source.Get()))
                    finding(734, true, "Missing Dir: [%s] %03ld %s", tag.Get(), ordinal, written.Get());
                else if (OwnItem(written) != 0)
                    finding(__LINE__, true, kSourceOutside, tag.Get(), ordinal, written.Get());
            }
        }
        if (ordinal == 0)
            finding(744, true, "No Components for [%s] %s", tag.Get(), name.Get());
    }
    if (products == 0)
        finding(754, true, "No Product to install specified in [Product]");
    if (!ZIM_FileExist(mInfo.mLicenseEng.Get()))
        finding(762, true, "License Eng Missing: %s", mInfo.mLicenseEng.Get());
    if (!ZIM_FileExist(mInfo.mLicenseGer.Get()))
        finding(769, true, "License Ger Missing: %s", mInfo.mLicenseGer.Get());
    return failed ? -1 : 0;
}

// Fixes the list for the walk: after a language change NextProduct goes on in the old list until
// this is called again.
void CInstallerMain::SetupNextProduct()
{
    mProductWalk = SubArrays(CurrentProductList(), kInstKey_Product);
    mProductCursor = 0;
}

CB_LLArray* CInstallerMain::NextProduct()
{
    return mProductCursor < mProductWalk.size() ? mProductWalk[mProductCursor++] : nullptr;
}

// The index counts from 0 in stored order. Works on its own snapshot and leaves the NextProduct
// cursor alone; -1, the initial mProductIndex, gives null.
CB_LLArray* CInstallerMain::GetProduct(long index)
{
    std::vector<CB_LLArray*> products = SubArrays(CurrentProductList(), kInstKey_Product);
    if (index < 0 || static_cast<size_t>(index) >= products.size())
        return nullptr;
    return products[static_cast<size_t>(index)];
}

void CInstallerMain::SetupNextComponent(CB_LLArray* product)
{
    mComponentWalk = SubArrays(product, kInstKey_Component);
    mComponentCursor = 0;
}

// The argument plays no part: the walk is that of the product last given to SetupNextComponent.
// There is one such walk at a time, so two products cannot be walked in turns. Past the end it
// keeps answering null.
CB_LLArray* CInstallerMain::NextComponent(CB_LLArray*)
{
    return mComponentCursor < mComponentWalk.size() ? mComponentWalk[mComponentCursor++] : nullptr;
}
