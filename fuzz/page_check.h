// A strict reading of relquery-explain's HTML page, written apart from the
// code that makes it: the page must be well formed, and nothing from the
// input may stand anywhere but in text and attribute values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What is wrong with `page`, or an empty string when nothing is. The page
// must be valid UTF-8 without control characters (tabs and line ends
// aside); open with the HTML doctype; hold only the elements and attributes
// the page is made of (no <script>, no event handler); close every element
// it opens, in order (<meta> alone stands closed with "/>"); hold no child
// element in <title>; quote every attribute value; use "&" only in the five
// entities &amp; &lt; &gt; &quot; &#39;; and hold, in each <style>, exactly
// one of `styles`.
std::string pageFault(std::string_view page, const std::vector<std::string>& styles);

}  // namespace fuzz
