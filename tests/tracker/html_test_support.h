// html_test_support.h — what the tests of the HTML pages and of the window modes share: the
// page fragments, labels and texts of the product's string lists, the two page images as
// binary records, all put into the test bundle's resource file, and a fixture that starts the
// product with them.
#pragma once
#include <string>
#include <vector>

#include "tracker_test_support.h"

namespace html_test {

// The bytes of the two page images the binary records 20002 and 20003 carry.
extern const char kBackgroundBytes[];
extern const char kBulletBytes[];

// The golden file's bytes (under fixtures/html); empty when it cannot be read.
std::string Golden(const std::string& name);
std::string ReadFile(const std::string& path);

class HtmlTest : public tracker_test::TrackerTest {
protected:
    // The base's bundle plus string lists 20001-20004 and binary records 20002 and 20003.
    void SetUp() override;
    // Starts the product in English with a host of the type (3 inside InDesign).
    CQuillmoorMain* StartProduct(long hostType);

    std::unique_ptr<host_sim::HostSim> mHost;
};

}  // namespace html_test
