// A component that shows a localized text. Refresh() makes it fetch its text again from the localization
// table, in the current language (the language-change notification calls it on every live one).
#pragma once

class ILocalizationComponent {
public:
    virtual ~ILocalizationComponent() = default;
    virtual void Refresh() = 0;
};
