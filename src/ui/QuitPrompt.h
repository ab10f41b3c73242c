// The yes/no prompt before the application ends (QUIT / TOOLTIP_QUIT): yes quits, no closes it.
// Shared by every way out (EscapeQuit, EscapePanel, SimpleQuit); each keeps its own prompt.
#pragma once

#include "engine/runtime/Object.h"

class TwoChoicePopupPanel;

class QuitPrompt {
public:
    // Closes `popup` when it still exists (a toggle), otherwise spawns the prompt and keeps it there.
    static void Toggle(engine::Ref<TwoChoicePopupPanel>& popup);
};
