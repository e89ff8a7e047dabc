// QMPageDefaultStyle.cpp — the HTML engine's own style sheet: the display of every element
// HTML defines, and the margins, fonts and marks a browser gives them before a page's own
// style does. The engine knows none of it by itself.
#include "WebKit/QMWebPage.h"

namespace qm_web {

// Holds the engine's base style as one raw string, which runs to the closing mark, so quotes and
// line breaks inside need no escapes. Elements without a display rule stay inline, the CSS
// default. The [hidden] rule wins over the element rules after it, because an attribute selector
// outweighs element names; a hidden li therefore stays hidden. List marks work by depth: longer
// selectors outweigh shorter ones, so a ul goes from disc to circle to square as it nests. Margins
// in em follow the element's own font size: at 16 pixels an h1 is 32 high with margins of about
// 21.
const char* const kDefaultPageStyle = R"css(
html, address, article, aside, blockquote, body, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
listing, main, menu, nav, ol, p, plaintext, pre, section, summary, ul, xmp {
    display: block;
}
head, link, meta, script, style, title, template, noscript, area, base, basefont, datalist,
param, rp {
    display: none;
}
[hidden] { display: none; }

html { color: black; }
body { margin: 8px; }
p, blockquote, figure, dl, listing, plaintext, pre, xmp { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
center { text-align: center; }
address, cite, dfn, em, i, var { font-style: italic; }
b, strong, th { font-weight: bold; }
code, kbd, samp, tt, pre, listing, plaintext, xmp { font-family: monospace; }
pre, listing, plaintext, xmp { white-space: pre; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
nobr { white-space: nowrap; }
a:link, a:visited { color: #0000EE; text-decoration: underline; }
mark { background-color: yellow; color: black; }

h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

hr { border-style: inset; border-width: 1px; color: gray; margin-top: 0.5em; margin-bottom: 0.5em; }

ul, ol, dir, menu { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
dd { margin-left: 40px; }
li { display: list-item; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square; }

table { display: table; border-collapse: separate; border-spacing: 2px; text-indent: 0; }
caption { display: table-caption; text-align: center; }
colgroup { display: table-column-group; }
col { display: table-column; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }

img { display: inline-block; }
input, select, textarea, button { display: inline-block; }
)css";

}  // namespace qm_web
