// Composite-format texts: "{0}", "{1}", … in a localized text are replaced by the caller's values, so a
// translation may put them in any order ("Unlock {0}?" / "{0}をアンロック？"). "{{" and "}}" stand for
// literal braces; a placeholder without a value stays as written.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class TextFormat {
public:
    static std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values);
    // The placeholder numbers a text uses ("{1} of {0}, {0}" → {0, 1}).
    static std::set<int> Placeholders(std::string_view pattern);
};

}  // namespace engine
