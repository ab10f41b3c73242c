/*
 * Builds the popups as registered templates, and the spawner that holds them. Each builder starts
 * from a full-screen root carrying the popup component, hangs labels and controls on the window
 * inside it, stores those the component needs in its fields and returns the root object. Get
 * registers the builders once, and BuildSpawner assigns the resulting handles to a PopupSpawner
 * under its own canvas. BuildSimplePopup offers the title, message and close button arrangement to
 * callers that attach their own component.
 */
#include "kit/PopupTemplates.h"

#include <type_traits>

#include "backend/BackendAPI.h"
#include "core/AssetPaths.h"
#include "core/SharedAssets.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "kit/ControlKit.h"
#include "kit/UiKit.h"
#include "ui/AcceptPopupPanel.h"
#include "ui/DownloadPopupPanel.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupPanel.h"
#include "ui/PopupSpawner.h"
#include "ui/ProfanityFilter.h"
#include "ui/RateUsPopupPanel.h"
#include "ui/RenamePopupPanel.h"
#include "ui/SFXPlay.h"
#include "ui/SfxLibrary.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TrackInfoPopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"
#include "ui/UnlockPopupPanel.h"

namespace scenes {

namespace {

// The result refers to the shared layout, so builders that shift an element take a HudElement copy
// first.
const HudElement& E(const char* name) {
    return UiKit::Layout().Element(name);
}

// The popup's root over the whole reference screen, with its group, its component and the dim backdrop.
template <class T>
T* Root(const char* name, engine::GameObject* parent, engine::GameObject*& window,
        const char* frame = "popupFrame", bool backdrop = true) {
    // The component sits on the root while the visible parts belong to the window, so window comes
    // back through the reference parameter and the root is reached again through the popup's
    // gameObject().
    engine::GameObject* root = UiKit::Object(name, parent, {0, 0}, {1920, 1080});
    root->AddComponent<engine::CanvasGroup>();
    if (backdrop) UiKit::Panel("Backdrop", root, {0, 0}, E("backdrop").size, E("backdrop").color, true);
    window = UiKit::Frame("Window", root, E(frame));
    return root->AddComponent<T>();
}

void CloseSound(PopupPanel* popup) {
    auto* sound = popup->gameObject().AddComponent<SFXPlay>();
    sound->sfxToPlay.sfxToPlay = SfxLibrary::Get("close");
    sound->sfxToPlay.waitToPlay = false;  // the close follows the button's click at once
    popup->closeSFX = sound;
}

// The three button places share one height. With neither key in the layout, a lone button sits at
// (0, -200) and a pair at (-200, -200) and (200, -200).
engine::Vector2 Single() {
    return {0, E("popupButton").Number("y", -200)};
}
engine::Vector2 Left() {
    return {-E("popupButton").Number("pairX", 200), E("popupButton").Number("y", -200)};
}
engine::Vector2 Right() {
    return {E("popupButton").Number("pairX", 200), E("popupButton").Number("y", -200)};
}

engine::Button* WordButton(const char* name, engine::GameObject* window, engine::Vector2 pos, WordIDs word) {
    // The address of the by-value parameter is good only until this function returns, so
    // UiKit::Button may read the word but must not keep the pointer.
    return UiKit::Button(name, window, E("popupButton"), pos, &word);
}

// Title, message and a close button: the base of every SimplePopupPanel template.
template <class T>
T* Simple(const char* name, engine::GameObject* parent, engine::GameObject*& window,
          WordIDs closeWord = WordIDs::CLOSE, engine::Vector2 closeAt = Single()) {
    // Title and content get no text here; builders with fixed wording set it afterwards. A popup
    // with a second button passes Right() as closeAt and puts its own button at Left().
    T* popup = Root<T>(name, parent, window);
    popup->titleText = UiKit::Label("Title", window, E("popupTitle"));
    popup->contentText = UiKit::MessageLabel("Content", window, E("popupContent"));
    popup->buttonClose = WordButton("ButtonClose", window, closeAt, closeWord);
    CloseSound(popup);
    return popup;
}

// The mini variant uses other frame and text elements and has neither backdrop nor bar. Neither
// variant gets a button or a close sound here.
engine::GameObject* BuildLoading(engine::GameObject* parent, bool mini) {
    engine::GameObject* window = nullptr;
    auto* popup = Root<LoadingPopupPanel>(mini ? "MiniLoadingPopup" : "LoadingPopup", parent, window,
                                          mini ? "miniLoadingFrame" : "loadingFrame", !mini);
    popup->contentText = UiKit::MessageLabel("Content", window, E(mini ? "miniLoadingText" : "loadingText"));
    popup->contentText->text = Localization::GetText(WordIDs::LOADING);
    if (!mini) UiKit::Bar("Bar", window, E("loadingBar"), 0.35f);
    return &popup->gameObject();
}

engine::GameObject* BuildSimple(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    return &Simple<SimplePopupPanel>("SimplePopup", parent, window)->gameObject();
}

engine::GameObject* BuildAccept(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Root<AcceptPopupPanel>("AcceptPopup", parent, window);
    // The title wording is fixed, so its label is not stored in the popup, unlike the message
    // below.
    UiKit::LocalizedLabel("Title", window, E("popupTitle"), WordIDs::PRIVACY_POLICY);
    popup->contentText = UiKit::MessageLabel("Content", window, E("popupContent"));
    popup->contentText->text = Localization::GetText(WordIDs::TOOLTIP_AGREE_PRIVACY_POLICY);
    popup->buttonConfirm = WordButton("ButtonConfirm", window, Single(), WordIDs::CONFIRM);
    CloseSound(popup);
    return &popup->gameObject();
}

engine::GameObject* BuildTwoChoice(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Root<TwoChoicePopupPanel>("TwoChoicePopup", parent, window);
    popup->titleText = UiKit::Label("Title", window, E("popupTitle"));
    popup->contentText = UiKit::MessageLabel("Content", window, E("popupContent"));
    popup->buttonYes = WordButton("ButtonYes", window, Left(), WordIDs::YES);
    popup->buttonNo = WordButton("ButtonNo", window, Right(), WordIDs::NO);
    CloseSound(popup);
    return &popup->gameObject();
}

engine::GameObject* BuildUnlock(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Root<UnlockPopupPanel>("UnlockPopup", parent, window);
    popup->titleText = UiKit::Label("Title", window, E("popupTitle"));
    // With a centred pivot, moving the message up 30 and cutting 80 off its height lowers the top
    // edge by 10 and raises the bottom edge by 70, which frees room underneath.
    HudElement content = E("popupContent");
    content.pos.y += 30;
    content.size.y -= 80;
    popup->contentText = UiKit::MessageLabel("Content", window, content);
    popup->gemText = UiKit::Label("Gems", window, E("popupGem"));
    popup->buttonYes = WordButton("ButtonYes", window, Left(), WordIDs::UNLOCK);
    popup->buttonNo = WordButton("ButtonNo", window, Right(), WordIDs::NO);
    CloseSound(popup);
    return &popup->gameObject();
}

engine::GameObject* BuildRateUs(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Simple<RateUsPopupPanel>("RateUsPopup", parent, window, WordIDs::CLOSE, Right());
    popup->titleText->text = Localization::GetText(WordIDs::RATE_US);
    popup->contentText->text = Localization::GetText(WordIDs::TOOLTIP_RATE_US);
    popup->buttonConfirm = WordButton("ButtonConfirm", window, Left(), WordIDs::RATE_US);
    // The box carries the Toggle and is also its target graphic; the check mark is a child at 60
    // percent of the box size, so it moves along with the box.
    const HudElement& box = E("popupToggle");
    engine::Image* face = UiKit::Panel("Toggle", window, box.pos, box.size, box.color, true);
    auto* toggle = face->gameObject().AddComponent<engine::Toggle>();
    toggle->targetGraphic = face;
    engine::Image* check = UiKit::Panel("Check", &face->gameObject(), {0, 0}, box.size * 0.6f,
                                        box.ColorOf("check", engine::Color::White()));
    toggle->checkGraphic = check;
    popup->toggle = toggle;
    popup->storePageUrl = UiKit::StorePageUrl();
    return &popup->gameObject();
}

engine::GameObject* BuildTrackInfo(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Simple<TrackInfoPopupPanel>("TrackInfoPopup", parent, window, WordIDs::CLOSE, Right());
    popup->titleText->text = Localization::GetText(WordIDs::SONGINFO);
    popup->trackArtwork = UiKit::Panel("Artwork", window, E("popupArtwork").pos, E("popupArtwork").size,
                                       E("popupArtwork").color);
    const HudElement& row = E("popupRow");
    // Pointers to the fields let one loop fill them all. The order here is the order on screen
    // from the top, C first and SS last, and the loop's bound has to match the number of entries.
    engine::Ref<engine::Text>* scores[] = {&popup->scoreCText, &popup->scoreBText, &popup->scoreAText,
                                           &popup->scoreSText, &popup->scoreSSText};
    for (size_t i = 0; i < 5; ++i) {
        HudElement at = row;
        // With the fallback step of 46, row 0 stays at the authored y and row 4 ends up 184 units
        // below it.
        at.pos.y -= static_cast<float>(i) * row.Number("step", 46);
        *scores[i] = UiKit::Label("Score", window, at);
    }
    popup->linkButton = WordButton("LinkButton", window, Left(), WordIDs::BUTTON_LEARN_MORE);
    return &popup->gameObject();
}

// Serves both rename popups; firstName picks the object name, the message and whether
// successRenameEvent is set.
engine::GameObject* BuildRename(engine::GameObject* parent, bool firstName) {
    engine::GameObject* window = nullptr;
    auto* popup = Simple<RenamePopupPanel>(firstName ? "NewNamePopup" : "RenamePopup", parent, window,
                                           WordIDs::CLOSE, Right());
    popup->titleText->text = Localization::GetText(WordIDs::RENAME);
    popup->contentText->text =
        Localization::GetText(firstName ? WordIDs::TOOLTIP_FIRST_TIME_RENAME : WordIDs::TOOLTIP_RENAME);
    // Simple placed the message for a popup without a field, so it moves up 70 and gets a fixed
    // height of 120. The cast to a reference throws std::bad_cast if the label has another kind of
    // transform.
    auto& content = dynamic_cast<engine::RectTransform&>(popup->contentText->gameObject().transform());
    content.anchoredPosition.y += 70;
    content.sizeDelta.y = 120;
    engine::InputField* field =
        ControlKit::TextField("InputField", window, E("popupInput").pos, E("popupInput").size,
                              Localization::GetText(WordIDs::RENAME_PLACEHOLDER));
    field->characterLimit = 20;
    // The first name continues the sign-in instead of congratulating.
    if (firstName) popup->successRenameEvent = Quillon::SO::SharedAssets::Event("successRenameEvent");
    popup->inputField = &field->gameObject();
    // The word filter with the authored sets of every language (read once per run).
    static const auto sets =
        Quillon::SO::ProfanityFilter::LoadSets(AssetPaths::Root() / "ui" / "profanity.json");
    // The filter lives on the window and the popup component on the root, so the two are linked by
    // hand. The sets are a static of this function, so both rename variants start from the same
    // loaded data.
    auto* filter = window->AddComponent<Quillon::SO::ProfanityFilter>();
    filter->profanitySets = sets;
    popup->profanityFilter = filter;
    // Links the popup to the backend. The callbacks and the name are captured by value, so they
    // stay valid if the reply comes after this call has returned. On success the name in the reply
    // wins, and the submitted one stands in when DisplayName is absent.
    popup->submitName = [](const std::string& name, RenamePopupPanel::Accepted accepted,
                           RenamePopupPanel::Refused refused) {
        BackendAPI::UpdateUserTitleDisplayName(
            name, [accepted, name](const PlayFabResult& r) { accepted(r.data.value("DisplayName", name)); },
            [refused](const PlayFabError& e) { refused(e.Error); });
    };
    // Keeps the font and height of popupRow but overrides its position, width and colour; the
    // label starts without text.
    HudElement error = E("popupRow");
    error.pos = {0, -85};
    error.size.x = 900;
    error.color = {1.0f, 0.45f, 0.4f, 1};
    popup->errorText = UiKit::Label("ErrorText", window, error);
    popup->buttonConfirm = WordButton("ButtonConfirm", window, Left(), WordIDs::CONFIRM);
    return &popup->gameObject();
}


engine::GameObject* BuildDownload(engine::GameObject* parent) {
    engine::GameObject* window = nullptr;
    auto* popup = Root<DownloadPopupPanel>("DownloadPopup", parent, window);
    UiKit::LocalizedLabel("Title", window, E("popupTitle"), WordIDs::DOWNLOAD);
    popup->contentText = UiKit::MessageLabel("Content", window, E("popupContent"));
    popup->contentText->text = Localization::GetText(WordIDs::TOOLTIP_CONTENT_DOWNLOAD_REQUIRED);
    // The button that says download is stored as buttonClose, the only button this builder gives
    // the panel.
    popup->buttonClose = WordButton("ButtonDownload", window, Single(), WordIDs::DOWNLOAD);
    if constexpr (std::is_base_of_v<PopupPanel, DownloadPopupPanel>) CloseSound(popup);
    return &popup->gameObject();
}

}  // namespace

const PopupTemplates& PopupTemplates::Get() {
    // The lambda runs on the first call and later calls return the same handles, so the
    // registrations below happen once.
    static const PopupTemplates templates = [] {
        PopupTemplates t;
        using engine::Templates;
        // BuildLoading and BuildRename take a flag besides the parent, so a lambda fixes it and
        // leaves the one-argument form that the other builders already have.
        t.loading =
            Templates::Register("LoadingPopup", [](engine::GameObject* p) { return BuildLoading(p, false); });
        t.miniLoading = Templates::Register("MiniLoadingPopup",
                                            [](engine::GameObject* p) { return BuildLoading(p, true); });
        t.download = Templates::Register("DownloadPopup", BuildDownload);
        t.accept = Templates::Register("AcceptPopup", BuildAccept);
        t.unlock = Templates::Register("UnlockPopup", BuildUnlock);
        t.simple = Templates::Register("SimplePopup", BuildSimple);
        t.trackInfo = Templates::Register("TrackInfoPopup", BuildTrackInfo);
        t.rename =
            Templates::Register("RenamePopup", [](engine::GameObject* p) { return BuildRename(p, false); });
        t.newName =
            Templates::Register("NewNamePopup", [](engine::GameObject* p) { return BuildRename(p, true); });
        t.rateUs = Templates::Register("RateUsPopup", BuildRateUs);
        t.twoChoice = Templates::Register("TwoChoicePopup", BuildTwoChoice);
        return t;
    }();
    return templates;
}

SimplePopupPanel* PopupTemplates::BuildSimplePopup(
    const char* name, engine::GameObject* parent,
    const std::function<SimplePopupPanel*(engine::GameObject*)>& attach, engine::GameObject*& window,
    bool closeOnRight) {
    engine::GameObject* root = UiKit::Object(name, parent, {0, 0}, {1920, 1080});
    root->AddComponent<engine::CanvasGroup>();
    UiKit::Panel("Backdrop", root, {0, 0}, E("backdrop").size, E("backdrop").color, true);
    window = UiKit::Frame("Window", root, E("popupFrame"));
    // The caller picks the concrete panel type here, where Simple needs it as a template argument.
    // window is already set, so an attach that captured the caller's variable by reference can use
    // it. The result is dereferenced at once and must not be null.
    SimplePopupPanel* popup = attach(root);
    popup->titleText = UiKit::Label("Title", window, E("popupTitle"));
    popup->contentText = UiKit::MessageLabel("Content", window, E("popupContent"));
    popup->buttonClose = WordButton("ButtonClose", window, closeOnRight ? Right() : Single(), WordIDs::CLOSE);
    CloseSound(popup);
    return popup;
}

// Meant for a popup built with closeOnRight; without it the close button sits in the middle
// instead of mirroring this one.
engine::Button* PopupTemplates::LeftButton(const char* name, engine::GameObject* window, WordIDs word) {
    return WordButton(name, window, Left(), word);
}

PopupSpawner* PopupTemplates::BuildSpawner() {
    // Each call makes a new canvas and spawner, while the templates assigned below are shared.
    engine::GameObject* canvas = engine::GameObject::Create("PopupCanvas");
    canvas->ReplaceTransform<engine::RectTransform>().sizeDelta = {1920, 1080};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = POPUP_SORTING_ORDER;
    engine::GameObject* holder = UiKit::Object("PopupSpawner", canvas, {0, 0}, {1920, 1080});
    auto* spawner = holder->AddComponent<PopupSpawner>();
    // The first use of Get registers the templates. A popup added to the set needs a builder, a
    // registration in Get and an assignment in the list below.
    const PopupTemplates& t = Get();
    spawner->loadingPopupTemplate = t.loading;
    spawner->miniLoadingPopupTemplate = t.miniLoading;
    spawner->downloadPopupTemplate = t.download;
    spawner->acceptPopupTemplate = t.accept;
    spawner->unlockPopupTemplate = t.unlock;
    spawner->simplePopupTemplate = t.simple;
    spawner->trackInfoPopupTemplate = t.trackInfo;
    spawner->renamePopupTemplate = t.rename;
    spawner->newNamePopupTemplate = t.newName;
    spawner->rateUsPopupTemplate = t.rateUs;
    spawner->twoChoicePopupTemplate = t.twoChoice;
    // The opening sound sits on the spawner's object, whereas CloseSound puts closing sounds on
    // the popups themselves.
    auto* open = holder->AddComponent<SFXPlay>();
    open->sfxToPlay.sfxToPlay = SfxLibrary::Get("popup");
    open->sfxToPlay.waitToPlay = false;
    spawner->openSFX = open;
    return spawner;
}

}  // namespace scenes
