#include "menu/settings/SettingPanel.h"

#include "backend/BackendAPI.h"
#include "backend/PlayFabError.h"
#include "core/LoginMethod.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

namespace {

engine::Ref<SettingPanel> instance;

constexpr int ACCOUNT_ALREADY_LINKED = 1011;
constexpr int LINKED_ACCOUNT_ALREADY_CLAIMED = 1012;
constexpr int LINKED_IDENTIFIER_ALREADY_CLAIMED = 1184;
constexpr int INVALID_IDENTITY_PROVIDER_ID = 1263;

std::string ErrorWithCode(int code) {
    return Localization::GetText(WordIDs::ERROR) + " (" + std::to_string(code) + ")";
}

std::string ErrorWithCodeAndText(const std::string& code, const std::string& text) {
    return Localization::GetText(WordIDs::ERROR) + " (" + code + "): " + text;
}

}  // namespace

SocialIdentity& SocialIdentity::Current() {
    static SocialIdentity current;
    return current;
}

SettingPanel* SettingPanel::Instance() {
    return instance.Get();
}

void SettingPanel::OpenSettings() {
    if (SettingPanel* panel = instance.Get()) panel->Open();
}

void SettingPanel::OnDestroy() {
    language_.Stop();
    if (instance.Get() == this) instance.Reset();
}

void SettingPanel::DrawPlayerId() {
    if (engine::Text* t = playerIdText.Get())
        t->text = Localization::GetText(WordIDs::PLAYER_ID) + ": " + playerId_;
}

void SettingPanel::Start() {
    if (!instance) instance = this;
    engine::Ref<SettingPanel> self(this);
    auto bind = [&self](engine::Ref<engine::Button>& button, void (SettingPanel::*handler)()) {
        if (engine::Button* b = button.Get())
            b->onClick.AddListener([self, handler] {
                if (SettingPanel* p = self.Get()) (p->*handler)();
            });
    };
    bind(buttonLinkFacebook, &SettingPanel::LinkFacebookAccount);
    bind(buttonLinkGoogle, &SettingPanel::LinkGoogleAccount);
    bind(buttonLinkApple, &SettingPanel::LinkAppleAccount);

    const engine::SaveStore* save = SaveData::IsOpen() ? &SaveData::Store() : nullptr;
    const auto method = static_cast<LoginMethod>(
        save ? save->LoadInt(ToKey(PersistIdentifier::LOGIN_METHOD), static_cast<int>(LoginMethod::NO_METHOD))
             : 0);
    playerId_ = save ? save->LoadString(ToKey(PersistIdentifier::PLAYFAB_ID), "") : "";
    DrawPlayerId();
    language_.Follow([self] {
        if (SettingPanel* p = self.Get()) p->DrawPlayerId();
    });
    if (method != LoginMethod::DEVICE) HideAllLinkButtons();
    LoadAll();
    if (!offerAppleLink)
        if (engine::Button* b = buttonLinkApple.Get()) b->gameObject().SetActive(false);
}

void SettingPanel::Open() {
    // Rows show what is stored now (a play or another screen may have changed it).
    LoadAll();
    KeyboardPanel::Open();
    navigation.Link();
}

void SettingPanel::Close() {
    KeyboardPanel::Close();
    SaveAll();
}

void SettingPanel::LoadAll() {
    for (auto& option : settingOptions)
        if (SettingOption* o = option.Get()) o->LoadSettings();
}

void SettingPanel::SaveAll() {
    for (auto& option : settingOptions)
        if (SettingOption* o = option.Get()) o->SaveSettings();
}

void SettingPanel::HideAllLinkButtons() {
    for (auto* button : {&buttonLinkFacebook, &buttonLinkGoogle, &buttonLinkApple})
        if (engine::Button* b = button->Get()) b->gameObject().SetActive(false);
    // The arrows step over the buttons that went (a link made while the screen is open).
    if (engine::GameObject* w = Window(); w && w->activeInHierarchy()) navigation.Link();
}

void SettingPanel::CloseLoading() {
    if (LoadingPopupPanel* p = loadingPopup_.Get()) p->Close();
    loadingPopup_.Reset();
    linking_ = false;
}

void SettingPanel::ShowPopup(const std::string& title, const std::string& text) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    SimplePopupPanel* popup = spawner->SpawnSimplePopup();
    if (engine::Text* t = popup->titleText.Get()) t->text = title;
    if (engine::Text* c = popup->contentText.Get()) c->text = text;
}

void SettingPanel::SeekNewMusic() {
    ShowPopup(Localization::GetText(WordIDs::SETTINGS),
              Localization::GetText(WordIDs::TOOLTIP_SEEK_NEW_MUSIC));
}

void SettingPanel::LinkSucceeded(const std::string& service, int method, const std::string& email) {
    CloseLoading();
    if (SaveData::IsOpen()) SaveData::Store().SaveInt(ToKey(PersistIdentifier::LOGIN_METHOD), method);
    ShowPopup(Localization::GetText(WordIDs::SUCCESS),
              Localization::GetText(WordIDs::SUCCESS) + ". " +
                  Localization::Format(WordIDs::TOOLTIP_ACCOUNT_LINKED, {service}));
    HideAllLinkButtons();
    BackendAPI::AddOrUpdateContactEmail(
        email,
        [service](const PlayFabResult&) {
            engine::Log::Info("PlayFab: Successfully adding email to already linked PlayFab " + service +
                              " account");
        },
        [](const PlayFabError& error) {
            engine::Log::Error("PlayFab Error: AddOrUpdateContactEmail (" + std::to_string(error.Error) +
                               ") " + error.GenerateErrorReport());
        });
}

void SettingPanel::ShowLinkError(const std::string& service, const PlayFabError& error) {
    CloseLoading();
    const std::string code = std::to_string(error.Error);
    std::string text;
    if (service == "Apple") {
        if (error.Error == INVALID_IDENTITY_PROVIDER_ID)
            text = ErrorWithCodeAndText(code, Localization::GetText(WordIDs::TOOLTIP_ERROR_INVALID_APPLE_ID));
        else if (error.Error == LINKED_IDENTIFIER_ALREADY_CLAIMED ||
                 error.Error == LINKED_ACCOUNT_ALREADY_CLAIMED)
            text = ErrorWithCodeAndText(
                code, Localization::Format(WordIDs::TOOLTIP_ERROR_LINKED_ACCOUNT_ALREADY_CLAIMED, {service}));
    } else if (error.Error == ACCOUNT_ALREADY_LINKED) {
        // Both services report an account that already has a link as an error, with the error text.
        text = ErrorWithCodeAndText(
            code, Localization::Format(WordIDs::TOOLTIP_ERROR_ACCOUNT_ALREADY_LINKED, {service}));
    } else if (error.Error == LINKED_ACCOUNT_ALREADY_CLAIMED) {
        text = ErrorWithCodeAndText(
            code, Localization::Format(WordIDs::TOOLTIP_ERROR_LINKED_ACCOUNT_ALREADY_CLAIMED, {service}));
    }
    if (text.empty()) text = ErrorWithCode(error.Error);
    engine::Log::Error("Link " + service + ": " + error.GenerateErrorReport());
    ShowPopup(Localization::GetText(WordIDs::ERROR), text);
}

namespace {

// Runs one link attempt: the loading popup, the service's dialogue, the backend's link call, the ending.
struct LinkAttempt {
    const char* service;
    int method;
    SocialIdentity::Source source;
    void (*link)(const std::string&, BackendAPI::ResultCallback, BackendAPI::ErrorCallback);
};

void RunLink(engine::Ref<LoadingPopupPanel>& loading, bool& busy, const LinkAttempt& a,
             std::function<void(const std::string&)> onRefused,
             std::function<void(const std::string& email)> onLinked,
             std::function<void(const PlayFabError&)> onError) {
    if (busy) return;
    busy = true;
    if (PopupSpawner* spawner = PopupSpawner::Instance()) loading = spawner->SpawnMiniLoadingPopup();
    if (!a.source) {
        onRefused("Unavailable");
        return;
    }
    auto link = a.link;
    a.source([link, onRefused, onLinked, onError](const SocialProof& answer) {
        if (!answer.ok || answer.proof.empty()) {
            onRefused(answer.errorName.empty() ? "Canceled" : answer.errorName);
            return;
        }
        const std::string email = answer.email;
        link(
            answer.proof, [onLinked, email](const PlayFabResult&) { onLinked(email); }, onError);
    });
}

}  // namespace

void SettingPanel::LinkFacebookAccount() {
    engine::Ref<SettingPanel> self(this);
    RunLink(
        loadingPopup_, linking_,
        {"Facebook", static_cast<int>(LoginMethod::FACEBOOK), SocialIdentity::Current().facebook,
         &BackendAPI::LinkFacebook},
        [self](const std::string&) {
            SettingPanel* p = self.Get();
            if (!p) return;
            // A cancelled or failed Facebook sign-in ends the attempt: its loading popup goes too.
            p->CloseLoading();
            p->ShowPopup(Localization::GetText(WordIDs::ERROR),
                         Localization::GetText(WordIDs::TOOLTIP_SERVICE_FACEBOOK_FAILED));
        },
        [self](const std::string& email) {
            if (SettingPanel* p = self.Get())
                p->LinkSucceeded("Facebook", static_cast<int>(LoginMethod::FACEBOOK), email);
        },
        [self](const PlayFabError& e) {
            if (SettingPanel* p = self.Get()) p->ShowLinkError("Facebook", e);
        });
}

void SettingPanel::LinkGoogleAccount() {
    engine::Ref<SettingPanel> self(this);
    RunLink(
        loadingPopup_, linking_,
        {"Google", static_cast<int>(LoginMethod::GOOGLE), SocialIdentity::Current().google,
         &BackendAPI::LinkGoogle},
        [self](const std::string&) {
            SettingPanel* p = self.Get();
            if (!p) return;
            p->CloseLoading();
            engine::Log::Error("Error: Google Play Services Login unsucessful");
            p->ShowPopup(Localization::GetText(WordIDs::ERROR),
                         Localization::GetText(WordIDs::ERROR) + ": " +
                             Localization::Format(WordIDs::TOOLTIP_ERROR_CANNOT_LINK_ACCOUNT, {"Google"}));
        },
        [self](const std::string& email) {
            if (SettingPanel* p = self.Get())
                p->LinkSucceeded("Google", static_cast<int>(LoginMethod::GOOGLE), email);
        },
        [self](const PlayFabError& e) {
            if (SettingPanel* p = self.Get()) p->ShowLinkError("Google", e);
        });
}

void SettingPanel::LinkAppleAccount() {
    engine::Ref<SettingPanel> self(this);
    SocialIdentity::Source apple = SocialIdentity::Current().apple;
    // Apple's user id and token are kept for the next sign-in before the link is asked for.
    SocialIdentity::Source keeping;
    if (apple)
        keeping = [apple](SocialIdentity::Answer answer) {
            apple([answer](const SocialProof& p) {
                if (p.ok && SaveData::IsOpen()) {
                    SaveData::Store().SaveString("LOGIN_APPLE_USER_ID", p.userId);
                    SaveData::Credentials().Save("LOGIN_APPLE_IDENTITY_TOKEN", p.proof);
                }
                answer(p);
            });
        };
    RunLink(
        loadingPopup_, linking_,
        {"Apple", static_cast<int>(LoginMethod::APPLE), keeping, &BackendAPI::LinkApple},
        [self](const std::string& errorName) {
            SettingPanel* p = self.Get();
            if (!p) return;
            p->CloseLoading();
            engine::Log::Error("Error: Link Playfab with Apple first time sign in (" + errorName + ")\n" +
                               errorName);
            p->ShowPopup(
                Localization::GetText(WordIDs::ERROR),
                ErrorWithCodeAndText(
                    errorName, Localization::Format(WordIDs::TOOLTIP_ERROR_CANNOT_LINK_ACCOUNT, {"Apple"})));
        },
        [self](const std::string& email) {
            if (SettingPanel* p = self.Get())
                p->LinkSucceeded("Apple", static_cast<int>(LoginMethod::APPLE), email);
        },
        [self](const PlayFabError& e) {
            if (SettingPanel* p = self.Get()) p->ShowLinkError("Apple", e);
        });
}
