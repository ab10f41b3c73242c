#include "ui/OpenerSelection.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

void OpenerSelection::Remember() {
    engine::EventSystem& events = engine::EventSystem::Get();
    // Opened again while open (another track's board): the first opener stays the way back.
    if (opener_) return;
    opener_ = events.selected();
    shown_ = events.showSelection();
}

void OpenerSelection::Restore() {
    engine::Selectable* opener = opener_.Get();
    opener_.Reset();
    if (!opener) return;
    // Nothing behind the screen could be chosen while it was open: whatever took the selection since (a
    // list behind it claiming it back) did so on its own, not for the player.
    // The frame's layout may still hold the closed window: the event system checks the reach on the next
    // frame and drops a selection that something else now covers.
    if (opener->IsInteractable()) engine::EventSystem::Get().SetSelected(opener, shown_);
}
