// A fixed label of an authored screen: sets the text of its label (the Text on its own object, unless
// another is authored) to the localized text of `wordId` when it starts, when it is enabled again, and
// whenever the current language changes while it is enabled.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"
#include "ui/ILocalizationComponent.h"
#include "ui/LanguageFollower.h"
#include "ui/WordIDs.h"

class LocalizedText : public engine::Component, public ILocalizationComponent {
public:
    // Authored.
    WordIDs wordId = WordIDs::PLAY;
    engine::Ref<engine::Text> label;  // none: the Text on this object

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Fetches the text of `wordId` again, in the current language.
    void Refresh() override;

private:
    LanguageFollower follower_;
    bool started_ = false;
};
