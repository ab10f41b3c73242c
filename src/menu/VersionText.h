// The version label: "v" followed by the application's version when it starts.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"

class VersionText : public engine::Component {
public:
    engine::Ref<engine::Text> text;  // authored; none: the Text on this object

    void Start() override;
};
