// page_tree_test_support.h — the depth of the element tree the HTML parser (gumbo) builds
// from a page: the oracle the pass that bounds a web view's page is checked against. Needs
// gumbo's headers and library.
#pragma once
#include <gumbo.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qm_test {

// The depth of the deepest element of the parser's tree (html is 1), walked without recursion.
inline long ParsedDepth(const std::string& html)
{
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    long deepest = 0;
    std::vector<std::pair<const GumboNode*, long>> stack{{out->root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (unsigned i = 0; i < node->v.element.children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(node->v.element.children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                stack.push_back({child, depth + 1});
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    return deepest;
}

}  // namespace qm_test
