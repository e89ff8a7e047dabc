// test_install_description.cpp — reading the install description (agreement documents and
// run-external pages derived per language), its check with every finding and whether it
// fails, the product walk of the current language and the run-external marker.
#include "installer_test_support.h"

namespace inst_test {
namespace {

// Tests fill a Description in memory, WriteDescription puts it where the installer expects it, and
// mApp then reads it back. ReadAndCheck runs reading and checking inside one recording, so
// Errors() holds the findings of both in the order they arose. Files that a description names
// exist only if the test creates them with File or ShipDocuments, which is how a test picks its
// findings. The current language is state held by mApp: it is English until AppSetlanguage changes
// it, and it selects the product list that the walk and the check use.
class DescriptionTest : public InstallerTest {
protected:
    // Reads and checks with the recording on, as the start does; the check's result.
    short ReadAndCheck()
    {
        mApp->StartErrorLog();
        short err = mApp->InitInstaller();
        // A failed read returns its own error and skips the check. Otherwise findings about an
        // empty description would join the single "Could not read" entry.
        if (err == 0)
            err = mApp->CheckInstallData();
        mApp->StopErrorLog();
        return err;
    }
    // Descriptions hold colon paths relative to the installer's folder, while the info record
    // holds full ones. This builds the full form for comparison.
    std::string Full(const std::string& relative) { return Colon("inst/" + relative); }

    static Component Copy(const std::string& name, const std::string& source)
    {
        Component c;
        c.name = name;
        c.source = source;
        c.destination = "%Prog%Plug-Ins";
        return c;
    }
    // For a run-external component the source is just the marker and the destination holds the
    // installer's path, so the missing-installer finding quotes the destination.
    static Component Run(const std::string& installer)
    {
        Component c;
        c.name = "Extra";
        c.source = "%run%";
        c.destination = installer;
        return c;
    }
};

TEST_F(DescriptionTest, ReadsDocumentsAndRunPagesPerLanguage)
{
    Description d;
    // A later agreement entry of a language replaces the earlier one; other languages are ignored.
    d.licenses.push_back({kInstLangEnglish, ":Instdata:license_en2.html"});
    d.licenses.push_back({3, ":Instdata:license_fr.html"});
    Product noComponents{"Empty"};
    // A page on a product without components is passed over. The English page therefore comes from
    // "Second", the first product that has components, and "Third" does not replace it.
    noComponents.field7 = ":Instdata:not_this.html";
    Product second{"Second"};
    second.field7 = ":Instdata:run_en.html";
    second.components = {Copy("Plug", ":Data:Plug")};
    Product third{"Third"};
    third.field7 = ":Instdata:not_either.html";
    third.components = {Copy("Plug", ":Data:Plug")};
    Product german{"Zweites"};
    german.field7 = ":Instdata:run_de.html";
    german.components = {Copy("Plug", ":Data:Plug")};
    d.lists = {{kInstLangEnglish, {noComponents, second, third}}, {kInstLangGerman, {german}}, {7, {third}}};
    WriteDescription(d);

    // Reading alone succeeds although none of the named documents or folders were created. Whether
    // they exist matters only to CheckInstallData.
    ASSERT_EQ(mApp->InitInstaller(), 0);
    CSaveInfo& info = mApp->GetInfo();
    EXPECT_STREQ(info.mLicenseEng.Get(), Full("Instdata/license_en2.html").c_str());
    EXPECT_STREQ(info.mLicenseGer.Get(), Full("Instdata/license_de.html").c_str());
    EXPECT_STREQ(info.mRunPageEng.Get(), Full("Instdata/run_en.html").c_str());
    EXPECT_STREQ(info.mRunPageGer.Get(), Full("Instdata/run_de.html").c_str());

    std::vector<std::string> names;
    // Rewinds the walk, which ends when NextProduct returns null. A product without components is
    // still visited.
    mApp->SetupNextProduct();
    while (CB_LLArray* product = mApp->NextProduct())
        names.push_back(product->GetAsChar(kProd_Name));
    EXPECT_EQ(names, (std::vector<std::string>{"Empty", "Second", "Third"}));
    // Indexes count from zero, so with three products 2 is the last, and both 3 and -1 give null.
    EXPECT_STREQ(mApp->GetProduct(2)->GetAsChar(kProd_Name), "Third");
    EXPECT_EQ(mApp->GetProduct(3), nullptr);
    EXPECT_EQ(mApp->GetProduct(-1), nullptr);

    mApp->AppSetlanguage(kInstLangGerman, nullptr);
    EXPECT_STREQ(mApp->GetProduct(0)->GetAsChar(kProd_Name), "Zweites");
    // The description has no list for language 4, so even index 0 gives null.
    mApp->AppSetlanguage(4, nullptr);
    EXPECT_EQ(mApp->GetProduct(0), nullptr);
}

TEST_F(DescriptionTest, UnreadableFileIsRecordedAndNotChecked)
{
    // No description has been written yet, so the read itself fails.
    EXPECT_NE(ReadAndCheck(), 0);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not read: :Instdata:Installer.inm");

    // Bytes that are no container are refused the same way.
    File("inst/Instdata/Installer.inm", "not a container at all");
    EXPECT_NE(ReadAndCheck(), 0);
    // Still one entry after a second run: findings of the earlier recording are not carried over.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Could not read: ", 0), 0u);
}

TEST_F(DescriptionTest, SoundDescriptionPassesWithoutFindings)
{
    ShipDocuments();
    // The component's source is a folder, and creating a file inside it makes that folder exist.
    File("inst/Data/Plug/a.xnt");
    File("inst/Extras/setup.bin");
    Product p{"Product"};
    p.field7 = ":Instdata:run_en.html";
    p.components = {Copy("Plug", ":Data:Plug"), Run(":Extras:setup.bin")};
    Product g{"Produkt"};
    // The German page is needed even though English is current, because a run-external component
    // reports a missing page for either language.
    g.field7 = ":Instdata:run_de.html";
    g.components = {Copy("Plug", ":Data:Plug")};
    Description d;
    d.lists = {{kInstLangEnglish, {p}}, {kInstLangGerman, {g}}};
    WriteDescription(d);
    EXPECT_EQ(ReadAndCheck(), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(DescriptionTest, EveryFindingInOrderAndWhetherItFails)
{
    File("inst/Data/Plug/a.xnt");
    // No agreement documents, no run-external pages, a missing installer, a missing source
    // folder, a product without components; the German list is not looked at.
    Product p{"Product"};
    p.tag = "PRD";
    // Findings number components from one within their product: missing.bin is 001 and Gone is
    // 003. Plug, the second, exists and leaves no entry.
    p.components = {Run(":Extras:missing.bin"), Copy("Plug", ":Data:Plug"), Copy("Gone", ":Data:Gone")};
    Product empty{"Hollow"};
    empty.tag = "HOL";
    Description d;
    d.lists = {{kInstLangEnglish, {p, empty}}, {kInstLangGerman, {}}};
    WriteDescription(d);

    EXPECT_EQ(ReadAndCheck(), -1);
    // Component findings come in list order, with a missing installer ahead of its pages, and the
    // agreement documents come last. The page lines end blank because no product names a page,
    // whereas the agreement lines show a path because those entries exist and just the files are
    // absent.
    std::vector<std::string> expected = {
        "Missing Installer: [PRD] 001 :Extras:missing.bin",
        "Installer Htm Eng Missing: ",
        "Installer Htm Ger Missing: ",
        "Missing Dir: [PRD] 003 :Data:Gone",
        "No Components for [HOL] Hollow",
        "License Eng Missing: " + Full("Instdata/license_en.html"),
        "License Ger Missing: " + Full("Instdata/license_de.html"),
    };
    EXPECT_EQ(Errors(), expected);
}

// The run-external pages are missing for each component that runs an installer, so each such
// component reports them, in every product; a component that only copies does not.
TEST_F(DescriptionTest, MissingRunPagesAreReportedAtEveryRunExternalComponent)
{
    // The page files are on disk here, but no product names them in field7, so they still count as
    // missing.
    ShipDocuments();
    File("inst/Data/Plug/a.xnt");
    File("inst/Extras/a.bin");
    File("inst/Extras/b.bin");
    Product p{"Product"};
    p.tag = "ONE";
    p.components = {Run(":Extras:a.bin"), Copy("Plug", ":Data:Plug"), Run(":Extras:b.bin")};
    Product q{"Other"};
    q.tag = "TWO";
    q.components = {Run(":Extras:missing.bin")};
    Description d;
    d.lists = {{kInstLangEnglish, {p, q}}, {kInstLangGerman, {}}};
    WriteDescription(d);

    EXPECT_EQ(ReadAndCheck(), -1);
    // Three run-external components give two page lines each, and the absent installer of TWO adds
    // one, making seven.
    std::vector<std::string> expected = {
        "Installer Htm Eng Missing: ",
        "Installer Htm Ger Missing: ",
        "Installer Htm Eng Missing: ",
        "Installer Htm Ger Missing: ",
        "Missing Installer: [TWO] 001 :Extras:missing.bin",
        "Installer Htm Eng Missing: ",
        "Installer Htm Ger Missing: ",
    };
    EXPECT_EQ(Errors(), expected);
}

TEST_F(DescriptionTest, MissingInstallerAloneIsRecordedButDoesNotFail)
{
    ShipDocuments();
    Product p{"Product"};
    p.field7 = ":Instdata:run_en.html";
    p.components = {Run(":Extras:missing.bin")};
    Product g{"Produkt"};
    g.field7 = ":Instdata:run_de.html";
    g.components = {Run(":Extras:missing.bin")};
    Description d;
    d.lists = {{kInstLangEnglish, {p}}, {kInstLangGerman, {g}}};
    WriteDescription(d);
    EXPECT_EQ(ReadAndCheck(), 0);
    // Both languages have the same missing installer, yet it appears once because the check covers
    // the current language's list.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Missing Installer: [TAG] 001 :Extras:missing.bin"}));
}

TEST_F(DescriptionTest, NoSettingsAndNoListReportDocumentsAndProduct)
{
    Description d;
    // Without settings there are no agreement entries, so those findings end blank instead of
    // showing a full path.
    d.settings = false;
    // The one list present is German and empty, so English, the current language, has no product
    // to offer.
    d.lists = {{kInstLangGerman, {}}};
    WriteDescription(d);
    EXPECT_EQ(ReadAndCheck(), -1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"No Product to install specified in [Product]",
                                                  "License Eng Missing: ", "License Ger Missing: "}));
}

TEST_F(DescriptionTest, RunExternalMarkerInAnyCase)
{
    // One component is reused for all cases. The marker cases come first, so a source that was not
    // replaced would wrongly answer 1 in the later ones.
    CB_LLArray component;
    // Letter case is ignored but the whole string must match: a trailing space is enough to make
    // it an ordinary source.
    const std::vector<std::pair<const char*, short>> cases = {
        {"%RUN%", 1}, {"%run%", 1}, {"%Run%", 1}, {"%RUN% ", 0}, {":RUN", 0}, {"", 0}};
    for (const auto& [source, expected] : cases) {
        component.SetWithCString(kComp_Source, const_cast<char*>(source));
        EXPECT_EQ(CInstallerMain::IsRunExternalComponent(&component), expected) << source;
    }
}

}  // namespace
}  // namespace inst_test
