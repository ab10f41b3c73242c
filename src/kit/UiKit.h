// Building blocks of the authored interface screens and popups, placed from the elements of
// assets/ui/interface.json: plain panels, framed windows, labels (fixed ones localize themselves),
// wrapped message texts, buttons with a click sound, filled bars.
#pragma once

#include <string>

#include "kit/HudLayout.h"
#include "ui/WordIDs.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class PopupSpawner;

namespace scenes {

struct UiKit {
    // The shipped look of the interface, read once.
    static const HudLayout& Layout();
    // The "storePageUrl" setting of the interface file.
    static const std::string& StorePageUrl();

    // An interface object with a rect transform.
    static engine::GameObject* Object(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                      engine::Vector2 size);
    // A plain coloured rectangle (blocks the pointer when `blocksPointer`).
    static engine::Image* Panel(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                engine::Vector2 size, engine::Color color, bool blocksPointer = false);
    // A window with a border: the element's size, colour, "border" colour and "borderWidth".
    static engine::GameObject* Frame(const char* name, engine::GameObject* parent, const HudElement& element);
    static engine::Text* Label(const char* name, engine::GameObject* parent, const HudElement& element,
                               const std::string& text = {});
    // A fixed label that shows the localized text of `word` and follows language changes.
    static engine::Text* LocalizedLabel(const char* name, engine::GameObject* parent,
                                        const HudElement& element, WordIDs word);
    // A label whose text is broken into lines that fit its width.
    static engine::Text* MessageLabel(const char* name, engine::GameObject* parent,
                                      const HudElement& element);
    // A button in the element's colour with a label ("textColor"), playing the click sound; the label is
    // localized when `word` is given.
    static engine::Button* Button(const char* name, engine::GameObject* parent, const HudElement& element,
                                  engine::Vector2 pos, const WordIDs* word, const std::string& text = {});
    // The services every interface scene has: the sound manager (its source on the "SFX" group), the
    // popup spawner over everything and the Escape key's way out. Returns the spawner.
    static PopupSpawner* SceneServices();
    // A canvas of the reference size at `sortingOrder`.
    static engine::GameObject* Canvas(const char* name, int sortingOrder);

    // A filled bar over its "back" colour; returns the fill.
    static engine::Image* Bar(const char* name, engine::GameObject* parent, const HudElement& element,
                              float fill);
};

}  // namespace scenes
