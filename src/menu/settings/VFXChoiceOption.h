// The effects choice: 1 is full effects, 0 minimal; a play reads it when it starts.
#pragma once

#include "menu/settings/ChoiceOption.h"

class VFXChoiceOption : public ChoiceOption {};
