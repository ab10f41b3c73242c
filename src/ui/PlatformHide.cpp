#include "ui/PlatformHide.h"

#include "engine/app/Application.h"
#include "engine/runtime/GameObject.h"

bool PlatformHide::IsMobile(std::string_view platformName) {
    return platformName == "Android" || platformName == "IPhonePlayer";
}

void PlatformHide::Start() {
    const bool mobile = IsMobile(engine::Application::platformName());
    if ((mobile && hideMobile) || (!mobile && hideStandalone)) gameObject().SetActive(false);
}
