// Removes its object on one kind of platform when it starts: phones (hideMobile) or desktop and
// scripted runs (hideStandalone), so each platform shows only the prompts and buttons that fit it.
#pragma once

#include <string_view>

#include "engine/runtime/Component.h"

class PlatformHide : public engine::Component {
public:
    bool hideStandalone = false;
    bool hideMobile = false;

    void Start() override;
    // Android and iPhone builds.
    static bool IsMobile(std::string_view platformName);
};
