#include "ui/LocalizedText.h"

#include "engine/app/Log.h"
#include "ui/Localization.h"

void LocalizedText::OnEnable() {
    if (!follower_.following()) {
        engine::Ref<LocalizedText> self(this);
        follower_.Follow([self] {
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
    follower_.Stop();
}

void LocalizedText::OnDestroy() {
    follower_.Stop();
}

void LocalizedText::Refresh() {
    engine::Text* target = label ? label.Get() : GetComponent<engine::Text>();
    if (!target) {
        engine::Log::Warning("LocalizedText on " + gameObject().name() + " has no text label to fill");
        return;
    }
    target->text = Localization::GetText(wordId);
}
