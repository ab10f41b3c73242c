/*
 * Builds the shop's object trees in code and returns components whose fields already point at
 * their labels, images and buttons. Positions, sizes and colours are looked up by element name in
 * the store layout, while the bundle popup takes most of its look from the interface layout. Cards
 * and the popup are registered as templates with a builder that receives the parent and returns
 * the new root. BuildShop puts window, tabs and both pages together, selects the bundle tab and
 * hides the window. Button handlers hold engine::Ref handles to components and look them up at the
 * press, so a component that is gone makes the press do nothing.
 */
#include "scenes/templates/StoreTemplates.h"

#include <fstream>
#include <sstream>

#include "content/TrackIdMasterList.h"
#include "core/AssetPaths.h"
#include "core/GameEvent.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/GridArrange.h"
#include "kit/UiKit.h"
#include "store/BundlePopupPanel.h"
#include "store/BundleShop.h"
#include "store/FreeGemsButtonPanel.h"
#include "store/IAPManager.h"
#include "store/ShopItemCard.h"
#include "store/ShopPanel.h"
#include "store/ShopTabs.h"
#include "store/VirtualItemCard.h"
#include "ui/EscapeQuit.h"
#include "ui/Localization.h"
#include "ui/SFXPlay.h"
#include "ui/SfxLibrary.h"

namespace scenes {

namespace {

// Looks a name up in the store layout, which lives in a static, so callers can hold the result by
// reference. To change a field, copy the element first, as At and the top bar's `local` do.
const HudElement& E(const char* name) {
    return StoreTemplates::Layout().Element(name);
}

// Works on a copy because the layout element is shared by later builds. Both card templates pass
// {0, 0} and leave the card's final place to its parent.
HudElement At(const char* name, engine::Vector2 pos) {
    HudElement e = E(name);
    e.pos = pos;
    return e;
}

// Returns the pointer it was given, so it can wrap a UiKit::Label call inside an assignment. The
// text must not be null.
engine::Text* Aligned(engine::Text* text, engine::TextAlignment alignment) {
    text->alignment = alignment;
    return text;
}

// The builder captures nothing and reads the static layout when it runs, so it can run long after
// this function has returned. The registered key is "VirtualItemCard", but the object it creates
// is called "BundleCard".
engine::TemplateRef BundleCardTemplate() {
    return engine::Templates::Register("VirtualItemCard", [](engine::GameObject* parent) {
        engine::GameObject* root = UiKit::Frame("BundleCard", parent, At("bundleCard", {0, 0}));
        auto* card = root->AddComponent<VirtualItemCard>();
        // Relies on UiKit::Frame making a child called "Face" that carries an Image; the result is
        // used without a check, so a rename there has to be followed here.
        auto* face = root->FindChild("Face")->GetComponent<engine::Image>();
        card->worldBackground = face;
        const HudElement& shade = E("bundleShade");
        UiKit::Panel("Shade", root, shade.pos, shade.size, shade.color);
        const HudElement& icon = E("bundleIcon");
        card->icon = UiKit::Panel("Icon", root, icon.pos, icon.size, icon.color);
        card->titleText = Aligned(UiKit::Label("Title", root, E("bundleTitle")), engine::TextAlignment::Left);
        card->listPriceText = UiKit::Label("ListPrice", root, E("bundleListPrice"));
        const HudElement& strike = E("bundleStrike");
        // The strike is a child of the price label at its centre, so it moves and hides together
        // with the label.
        UiKit::Panel("Strike", &card->listPriceText->gameObject(), {0, 0}, strike.size, strike.color);
        const HudElement& gem = E("bundleGem");
        UiKit::Panel("Gem", root, gem.pos, gem.size, gem.color);
        card->salePriceText =
            Aligned(UiKit::Label("SalePrice", root, E("bundleSalePrice")), engine::TextAlignment::Left);
        card->discountPercentageText = UiKit::Label("Discount", root, E("bundleDiscount"));
        auto* button = root->AddComponent<engine::Button>();
        // The graphic tied to the button is the root's own Image, not the "Face" image, which the
        // card uses for the world's background. Since the button is on the root, the press belongs
        // to the card as a whole.
        button->targetGraphic = root->GetComponent<engine::Image>();
        card->button = button;
        return root;
    });
}

// A picture of assets/ui/store (white on transparent, tinted by its image).
engine::SpriteRef Picture(const char* file) {
    // Each call makes a new sprite that holds only the file's path and a fixed size of 128 by 128
    // pixels. The size is stated, not read from the file, so a picture with other dimensions needs
    // a change here.
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = (AssetPaths::Root() / "ui" / "store" / file).string();
    sprite->widthPixels = sprite->heightPixels = 128;
    return sprite;
}

// The card receives both pictures and its thumbnail starts with neither; the choice between them
// is not made here.
engine::TemplateRef GemCardTemplate() {
    return engine::Templates::Register("ShopItemCard", [](engine::GameObject* parent) {
        engine::GameObject* root = UiKit::Frame("GemCard", parent, At("gemCard", {0, 0}));
        auto* card = root->AddComponent<ShopItemCard>();
        const HudElement& thumb = E("gemThumb");
        card->thumbnail = UiKit::Panel("Thumbnail", root, thumb.pos, thumb.size, thumb.color);
        card->gemSprite = Picture("gem.png");
        card->removeAdSprite = Picture("noads.png");
        card->displayNameText = UiKit::Label("Name", root, E("gemName"));
        const HudElement& price = E("gemPrice");
        // The button sits at x 0, with y from the layout or -140 if the element has none. No word
        // is passed, because the label is to hold a price and not a translated text.
        engine::Button* buy =
            UiKit::Button("PriceButton", root, price, {0, price.Number("y", -140)}, nullptr);
        // Depends on UiKit::Button naming its text child "Label"; the lookup is not checked.
        card->priceText = buy->gameObject().FindChild("Label")->GetComponent<engine::Text>();
        card->purchaseButton = buy;
        return root;
    });
}

// The interface's popup look (assets/ui/interface.json).
const HudElement& P(const char* name) {
    // Reads the interface layout, not the store's: names that start with "popup" belong to P, and
    // passing them to E would search the other layout.
    return UiKit::Layout().Element(name);
}

// Places one of a mirrored pair. With the fallback values the left button is at {-200, -200} and
// the right one at {200, -200}. UiKit::Button has to read the word during the call, since the
// pointer leads to this function's parameter.
engine::Button* PopupButton(const char* name, engine::GameObject* window, bool left, WordIDs word) {
    const HudElement& style = P("popupButton");
    const float x = style.Number("pairX", 200) * (left ? -1.0f : 1.0f);
    return UiKit::Button(name, window, style, {x, style.Number("y", -200)}, &word);
}

// The world's background fills the window behind everything else; its badge stands left of the
// description, the regular price struck through beside the sale price and the discount below.
engine::GameObject* BuildBundlePopup(engine::GameObject* parent) {
    // The popup's root over the whole screen with its group and the dim backdrop the spawner lights.
    engine::GameObject* root = UiKit::Object("BundlePopup", parent, {0, 0}, {1920, 1080});
    root->AddComponent<engine::CanvasGroup>();
    UiKit::Panel("Backdrop", root, {0, 0}, P("backdrop").size, P("backdrop").color, true);
    engine::GameObject* window = UiKit::Frame("Window", root, P("popupFrame"));
    auto* popup = root->AddComponent<BundlePopupPanel>();
    const HudElement& frame = P("popupFrame");
    const float border = frame.Number("borderWidth", 0);
    // The border is taken off on both sides. A frame of 900 by 600 with a border of 6 would leave
    // 888 by 588; without a "borderWidth" the inner area is the whole frame.
    const engine::Vector2 inner{frame.size.x - 2 * border, frame.size.y - 2 * border};
    // White leaves the picture untinted. The panel is created before the shade, icon and texts,
    // which have to lie over it.
    popup->background = UiKit::Panel("Background", window, {0, 0}, inner, engine::Color::White());
    UiKit::Panel("Shade", window, {0, 0}, inner, {0, 0, 0, 0.55f});
    popup->titleText = UiKit::Label("Title", window, P("popupTitle"));
    // The title is translated once, while the popup is being built, so it has the language in use
    // at that moment.
    popup->titleText->text = Localization::GetText(WordIDs::SPECIAL_OFFER);
    const HudElement& art = P("popupArtwork");
    popup->icon = UiKit::Panel("Icon", window, {art.pos.x, art.pos.y + 20}, art.size, engine::Color::White());
    HudElement content = P("popupContent");
    // The sum is the artwork's right edge, a gap of 40 and half of the text box's width of 540.
    // Artwork centred at -300 and 200 wide ends at -200, so the box is centred at 110 and starts
    // at -160. If the width below changes, the 270 has to change with it.
    content.pos = {art.pos.x + art.size.x / 2 + 40 + 270, 90};
    content.size = {540, 170};
    content.fontSize = 32;
    popup->contentText = UiKit::MessageLabel("Content", window, content);
    popup->contentText->alignment = engine::TextAlignment::Left;
    HudElement price = P("popupGem");
    price.pos = {-40, -70};
    price.size = {200, 60};
    price.color = {0.7f, 0.68f, 0.72f, 1};
    price.fontSize = 38;
    popup->listPriceText = UiKit::Label("ListPrice", window, price);
    // The line has a fixed width of 110 and does not follow the length of the price, so a longer
    // price or larger font needs a new width here.
    UiKit::Panel("Strike", &popup->listPriceText->gameObject(), {0, 0}, {110, 4}, {0.9f, 0.2f, 0.15f, 1});
    UiKit::Panel("Gem", window, {80, -70}, {36, 36}, P("popupGem").color);
    // Starts again from the layout's element, because the copy now holds the grey colour and small
    // font of the regular price. Without this the sale price would be grey too.
    price = P("popupGem");
    price.pos = {230, -70};
    price.size = {240, 70};
    price.fontSize = 56;
    popup->salePriceText = UiKit::Label("SalePrice", window, price);
    popup->salePriceText->alignment = engine::TextAlignment::Left;
    HudElement off = P("popupRow");
    off.pos = {140, -125};
    off.size = {400, 44};
    off.color = {1, 0.85f, 0.3f, 1};
    popup->discountPercentageText = UiKit::Label("Discount", window, off);
    popup->purchaseButton = PopupButton("PurchaseButton", window, true, WordIDs::PURCHASE);
    popup->buttonClose = PopupButton("ButtonClose", window, false, WordIDs::CLOSE);
    auto* sound = root->AddComponent<SFXPlay>();
    sound->sfxToPlay.sfxToPlay = SfxLibrary::Get("close");
    sound->sfxToPlay.waitToPlay = false;  // the close follows the button's click at once
    popup->closeSFX = sound;
    popup->trackIdMasterList = StoreTemplates::MasterList();
    // BuildGemPage asks for the event under the same name, so a rename has to be made in both
    // places.
    popup->successPurchaseEvent = Quillon::SO::SharedAssets::Event("successPurchaseEvent");
    return root;
}

// A page has the full 1920 by 1080 reference size and is centred, so its elements use the same
// coordinates as those placed directly on the window.
engine::GameObject* Page(const char* name, engine::GameObject* window) {
    return UiKit::Object(name, window, {0, 0}, {1920, 1080});
}

// Without numbers in the style the grid has 3 columns and cells of 540 by 340. The column count is
// cut to a whole number, so 2.9 would give 2.
engine::GameObject* Grid(const char* name, engine::GameObject* page, const HudElement& style) {
    engine::GameObject* grid = UiKit::Object(name, page, style.pos, style.size);
    auto* arrange = grid->AddComponent<GridArrange>();
    arrange->columns = static_cast<int>(style.Number("columns", 3));
    arrange->cell = {style.Number("cellX", 540), style.Number("cellY", 340)};
    return grid;
}

BundleShop* BuildBundlePage(engine::GameObject* page) {
    auto* shop = page->AddComponent<BundleShop>();
    shop->itemParent = Grid("BundleList", page, E("bundleGrid"));
    shop->itemCardTemplate = BundleCardTemplate();
    const HudElement& ribbon = E("ribbon");
    engine::Image* band = UiKit::Panel("SpecialOfferRibbon", page, ribbon.pos, ribbon.size, ribbon.color);
    UiKit::LocalizedLabel("Text", &band->gameObject(), E("ribbonText"), WordIDs::SPECIAL_OFFER);
    // Ribbon and empty notice both start inactive and are handed over as objects. The ribbon's
    // text is a child of the band and therefore appears and disappears with it.
    band->gameObject().SetActive(false);
    shop->specialOfferRibbon = &band->gameObject();
    engine::Text* empty =
        UiKit::LocalizedLabel("EmptySetPanel", page, E("emptyNotice"), WordIDs::TOOLTIP_NO_ITEMS);
    empty->gameObject().SetActive(false);
    shop->emptySetPanel = &empty->gameObject();
    return shop;
}

// The manager lives beside the shop's window, always active: it reads the products and takes purchases
// the store delivers again at start, whether or not the shop is open.
IAPManager* BuildGemPage(engine::GameObject* page, engine::GameObject* panelObject) {
    auto* manager = engine::GameObject::Create("IAPManager", panelObject)->AddComponent<IAPManager>();
    // The cards go on the page, so they hide with the tab and the window, although the manager
    // that owns the reference sits outside both.
    manager->shopItemParent = Grid("GemList", page, E("gemGrid"));
    manager->shopItemCardTemplate = GemCardTemplate();
    manager->successPurchaseEvent = Quillon::SO::SharedAssets::Event("successPurchaseEvent");
    const HudElement& restore = E("restoreButton");
    const WordIDs word = WordIDs::RESTORE_PURCHASES;
    engine::Button* button = UiKit::Button("RestorePurchases", page, restore, restore.pos, &word);
    engine::Ref<IAPManager> ref(manager);
    button->onClick.AddListener([ref] {
        if (IAPManager* m = ref.Get()) m->RestorePurchases();
    });
    return manager;
}

}  // namespace

// Loaded on the first call and kept until the program ends, which lets E hand out references. A
// changed store.json is picked up only after a restart.
const HudLayout& StoreTemplates::Layout() {
    static const HudLayout layout = HudLayout::Load(AssetPaths::Root() / "ui" / "store.json");
    return layout;
}

engine::TemplateRef StoreTemplates::BundlePopupTemplate() {
    static const engine::TemplateRef bundle = engine::Templates::Register("BundlePopup", BuildBundlePopup);
    return bundle;
}

// A file that cannot be opened does not throw; it just gives FromJson an empty text. If parsing
// yields nothing, the warning is logged once and the empty list is kept, so there is no second
// attempt during this run.
const TrackIdMasterList& StoreTemplates::MasterList() {
    static const TrackIdMasterList list = [] {
        std::ifstream in(AssetPaths::Root() / "content" / "lists" / "track_id_master_list.json");
        std::stringstream text;
        text << in.rdbuf();
        if (auto parsed = TrackIdMasterList::FromJson(text.str())) return *parsed;
        engine::Log::Warning("The track id master list could not be read from assets/content/lists");
        return TrackIdMasterList();
    }();
    return list;
}

StoreTemplates::Shop StoreTemplates::BuildShop(engine::GameObject* canvas) {
    Shop shop;
    engine::GameObject* panelObject = UiKit::Object("ShopPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    UiKit::Frame("Frame", window, E("shopFrame"));
    UiKit::LocalizedLabel("Heading", window, E("shopHeading"), WordIDs::SHOP);
    shop.panel = panelObject->AddComponent<ShopPanel>();
    shop.panel->window = window;
    shop.panel->openSFX.sfxToPlay = SfxLibrary::Get("open");
    const HudElement& close = E("shopClose");
    // The sign is passed as plain text and the word is null, so the close button has nothing to
    // translate.
    engine::Button* closeButton = UiKit::Button("CloseButton", window, close, close.pos, nullptr, "\u00d7");
    engine::Ref<ShopPanel> panelRef(shop.panel);
    closeButton->onClick.AddListener([panelRef] {
        if (ShopPanel* p = panelRef.Get()) p->Close();
    });

    engine::GameObject* tabs = UiKit::Object("Tabs", window, {0, 0}, {1920, 1080});
    shop.panel->tabContainer = tabs;
    shop.tabs = tabs->AddComponent<ShopTabs>();
    const HudElement& tab = E("shopTab");
    shop.tabs->idleColor = tab.color;
    // Without a "selected" colour in the layout both states get the idle colour, and the open tab
    // does not stand out by colour.
    shop.tabs->selectedColor = tab.ColorOf("selected", tab.color);
    // Half the distance between the tabs: with the fallbacks the bundle tab is at {-190, 290} and
    // the gem tab at {190, 290}.
    const float x = tab.Number("x", 190), y = tab.Number("y", 290);
    const WordIDs bundleWord = WordIDs::SHOP_TYPE_BUNDLE, gemWord = WordIDs::SHOP_TYPE_GEM;
    // The order is a contract: buttons and pages are added bundle first, gem second, to match
    // BUNDLE_TAB 0 and GEM_TAB 1. Swapping one list alone would pair a button with the other page.
    shop.tabs->tabButtons.emplace_back(UiKit::Button("BundleTab", tabs, tab, {-x, y}, &bundleWord));
    shop.tabs->tabButtons.emplace_back(UiKit::Button("GemTab", tabs, tab, {x, y}, &gemWord));
    engine::GameObject* bundlePage = Page("BundlePage", tabs);
    engine::GameObject* gemPage = Page("GemPage", tabs);
    shop.tabs->pages.emplace_back(bundlePage);
    shop.tabs->pages.emplace_back(gemPage);
    shop.bundleShop = BuildBundlePage(bundlePage);
    shop.iapManager = BuildGemPage(gemPage, panelObject);
    // Comes after both lists are filled, because the tab is chosen by its index.
    shop.tabs->ShowTab(BUNDLE_TAB);
    // Only the window is switched off. The panel object above it stays active, and with it
    // ShopPanel and the IAPManager.
    window->SetActive(false);
    EscapeQuit::CloseOnEscape(shop.panel);  // Escape leaves the shop before it asks to quit
    return shop;
}

FreeGemsButtonPanel* StoreTemplates::BuildTopBarButtons(
    engine::GameObject* topBar, std::shared_ptr<Quillon::SO::GameEvent> openShopEvent) {
    // The cast is to a reference, so a top bar without a RectTransform throws std::bad_cast.
    const auto& barRect = dynamic_cast<engine::RectTransform&>(topBar->transform());
    // The layout gives screen positions, but children are placed relative to the bar, so the bar's
    // own position is subtracted. With the bar at {0, 490}, a button at {600, 490} gets {600, 0}.
    auto local = [&](const char* name) {
        HudElement e = E(name);
        e.pos = {e.pos.x - barRect.anchoredPosition.x, e.pos.y - barRect.anchoredPosition.y};
        return e;
    };
    const HudElement shopStyle = local("shopButton");
    const WordIDs shopWord = WordIDs::SHOP;
    engine::Button* shopButton = UiKit::Button("ShopButton", topBar, shopStyle, shopStyle.pos, &shopWord);
    // The handler shares ownership of the event and keeps it alive as long as the listener exists.
    // A null event is accepted, and the press then does nothing.
    shopButton->onClick.AddListener([openShopEvent] {
        if (openShopEvent) openShopEvent->Raise();
    });

    const HudElement gemsStyle = local("freeGemsButton");
    engine::Image* face =
        UiKit::Panel("FreeGemsButton", topBar, gemsStyle.pos, gemsStyle.size, gemsStyle.color, true);
    auto* button = face->gameObject().AddComponent<engine::Button>();
    button->targetGraphic = face;
    // Label and count are children of the face and their positions are relative to it, so they
    // come from E directly and not through `local`.
    engine::Text* label = UiKit::Label("Label", &face->gameObject(), E("freeGemsLabel"),
                                       Localization::GetText(WordIDs::FREE_GEMS));
    engine::Text* count = UiKit::Label("Count", &face->gameObject(), E("freeGemsCount"));
    auto* panel = face->gameObject().AddComponent<FreeGemsButtonPanel>();
    panel->buttonText = label;
    panel->gemCountText = count;
    panel->freeGemTicket = Quillon::SO::IntReference(Quillon::SO::SharedAssets::Int("freeGemTicket"));
    panel->buttonWord = WordIDs::FREE_GEMS;
    // Width, font size and text are recorded as first laid out, which is why the label has to
    // exist before these assignments.
    panel->labelWidth = E("freeGemsLabel").size.x;
    panel->labelFontSize = label->fontSize;
    panel->buttonLabel = label->text;
    engine::Ref<FreeGemsButtonPanel> ref(panel);
    button->onClick.AddListener([ref] {
        if (FreeGemsButtonPanel* p = ref.Get()) p->RequestFreeGem();
    });
    return panel;
}

}  // namespace scenes
