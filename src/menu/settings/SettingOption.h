// One row of the settings screen: it knows its save key, shows the stored value, lets the player change
// it, applies the change and stores it. A change is stored as it is made, so leaving the scene without
// closing the screen loses nothing; closing the screen stores every row once more.
#pragma once

#include <string_view>

#include "core/PersistIdentifier.h"
#include "engine/runtime/Component.h"

class SettingOption : public engine::Component {
public:
    PersistIdentifier persistIdentifier = PersistIdentifier::SETTING_MASTER_VOLUME;  // its name is the key

    // Reads the stored value into the row and its control.
    virtual void LoadSettings() {}
    // Writes the row's value.
    virtual void SaveSettings() {}

protected:
    std::string_view Key() const { return ToKey(persistIdentifier); }
};
