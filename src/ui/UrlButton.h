// A button that opens a web or store address (privacy policy, store pages) with the system's handler.
#pragma once

#include <string>

#include "engine/runtime/Component.h"

namespace Quillon::UI {

class UrlButton : public engine::Component {
public:
    std::string urlString;  // authored

    void Start() override;
};

}  // namespace Quillon::UI
