#include "ui/AdaptScrollRect.h"

#include "engine/app/Application.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "ui/PlatformHide.h"

void AdaptScrollRect::Awake() {
    scrollRect_ = GetComponent<engine::ScrollRect>();
}

void AdaptScrollRect::Start() {
    engine::ScrollRect* scroll = scrollRect_.Get();
    if (!scroll || PlatformHide::IsMobile(engine::Application::platformName())) return;
    scroll->scrollSensitivity = desktopScrollSensitivity;
}
