// testing_launch.h — test face of Launch Services: the URLs asked to be opened, in order.
#pragma once
#include <string>
#include <vector>

namespace qm_testing {

const std::vector<std::string>& OpenedURLs();
void ResetOpenedURLs();

}  // namespace qm_testing
