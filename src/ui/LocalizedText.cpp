#include "ui/LocalizedText.h"

#include "engine/app/Log.h"
#include "ui/Localization.h"

void LocalizedText::OnEnable() {
    if (listener_ == 0) {
        engine::Ref<LocalizedText> self(this);
        listener_ = Localization::Table().AddLanguageListener([self] {
            if (LocalizedText* text = self.Get()) text->Refresh();
        });
    }
    // The language may have changed while the label was disabled; before Start the label is not set up.
    if (started_) Refresh();
}

void LocalizedText::Start() {
    started_ = true;
    Refresh();
}

void LocalizedText::OnDisable() {
    StopListening();
}

void LocalizedText::OnDestroy() {
    StopListening();
}

void LocalizedText::StopListening() {
    if (listener_ == 0) return;
    Localization::Table().RemoveLanguageListener(listener_);
    listener_ = 0;
}

void LocalizedText::Refresh() {
    engine::Text* target = label ? label.Get() : GetComponent<engine::Text>();
    if (!target) {
        engine::Log::Warning("LocalizedText on " + gameObject().name() + " has no text label to fill");
        return;
    }
    target->text = Localization::GetText(wordId);
}
