#include "ui/SFXButtonPlay.h"

#include "engine/runtime/GameObject.h"

void SFXButtonPlay::Awake() {
    button = GetComponent<engine::Button>();
}

void SFXButtonPlay::Start() {
    engine::Ref<SFXButtonPlay> self(this);
    if (engine::Button* b = button.Get())
        b->onClick.AddListener([self] {
            if (SFXButtonPlay* s = self.Get()) s->Play();
        });
}
