#include "menu/VersionText.h"

#include "backend/GeneralAPI.h"
#include "engine/runtime/GameObject.h"

void VersionText::Start() {
    engine::Text* label = text ? text.Get() : GetComponent<engine::Text>();
    if (label) label->text = GeneralAPI::GetVersionString();
}
