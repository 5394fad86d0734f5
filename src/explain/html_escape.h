// Text in relquery-explain's HTML: any bytes made safe to put in a page.
#pragma once

#include <string>
#include <string_view>

namespace explain {

// Appends `bytes` to `out` as HTML text: markup characters escaped, and every
// byte that is not part of valid UTF-8 text (or is a control character other
// than a tab) shown as \xNN in a span of class "byte". The result is
// well-formed XML text as well.
void appendEscaped(std::string& out, std::string_view bytes);

// The same for places that hold text and no markup, such as <title>: a
// byte that is not text stands there as plain \xNN.
void appendEscapedPlain(std::string& out, std::string_view bytes);

}  // namespace explain
