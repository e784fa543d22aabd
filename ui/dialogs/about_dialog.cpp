#include "ui/dialogs/about_dialog.h"

#include "desktop/icons.h"
#include "desktop/placement.h"
#include "publisher_url.h"
#include "ui/controls/colours.h"
#include "ui/controls/fonts.h"
#include "ui/controls/image_view.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/state/start_program.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr UINT kLinkId = 100;

class AboutDialog : public ModalDialog {
 public:
  explicit AboutDialog(TestSeams& seams) : seams_(seams) {}

 private:
  std::unique_ptr<Box> build() override {
    auto fits = [](HWND label) { return [label](unsigned) { return labelTextSize(label); }; };
    HWND picture = createImageView(dialog(), tileIcon(), ::GetSysColor(COLOR_BTNFACE));
    HWND heading = addLabel(kAboutHeading, font(11, true));
    HWND maker = addLabel(kAboutMaker, nullptr, colours::hintText);
    HWND description = addLabel(withStagingDays(kAboutDescription).c_str());
    std::wstring link = L"<a href=\"" + publisherUrl() + L"\">" + aboutLinkText(publisherUrl()) + L"</a>";
    HWND linkLabel = addControl(WC_LINK, link.c_str(), WS_TABSTOP, kLinkId);
    HWND close = addCloseButton();
    if (!picture || !heading || !maker || !description || !linkLabel || !close) return nullptr;
    ::SetWindowTextW(dialog(), kAboutTitle);

    auto names = std::make_unique<Box>(Box::vertical, Margins{}, 0);
    names->add(heading, fits(heading)).add(maker, fits(maker));
    names->addSpacer();
    auto header = std::make_unique<Box>(Box::horizontal, Margins{}, 10);
    header->add(picture, nullptr, {.minWidth = 48, .minHeight = 48, .maxWidth = 48, .maxHeight = 48});
    header->add(std::move(names), {.stretch = 1});

    auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
    buttons->addSpacer();
    buttons->add(close, nullptr, {.minWidth = 110, .minHeight = 36});

    auto layout = std::make_unique<Box>(Box::vertical, Margins{9, 9, 9, 9}, 6);
    layout->add(std::move(header), {.maxHeight = 48});
    layout->add(description, fits(description));
    layout->add(linkLabel, [linkLabel, description](unsigned) {
      // One line of the dialog font; the link takes the dialog's width.
      LONG height = static_cast<LONG>(::SendMessageW(linkLabel, LM_GETIDEALHEIGHT, 0, 0));
      return SIZE{0, height > 0 ? height : labelTextSize(description).cy / 2};
    });
    layout->addSpacer();
    layout->add(std::move(buttons));
    return layout;
  }

  SIZE minimumSize() const override { return {380, 240}; }
  void place(HWND owner) override { centerDialog(dialog(), owner, 420, 280); }
  void opened() override { ::SetFocus(::GetDlgItem(dialog(), IDCANCEL)); }

  std::optional<INT_PTR> notify(const NMHDR& header) override {
    if (header.idFrom != kLinkId || (header.code != NM_CLICK && header.code != NM_RETURN)) return std::nullopt;
    // The address the program holds, never the link's own target.
    openURL(seams_, publisherUrl());
    return 0;
  }

  TestSeams& seams_;
};

}  // namespace

const std::wstring& publisherUrl() {
  static const std::wstring url = RAVEL_PUBLISHER_URL;
  return url;
}

void showAbout(TestSeams& seams, HWND owner) {
  AboutDialog dialog(seams);
  (void)dialog.run(owner);  // a dialog that cannot be built shows nothing and says nothing
}

}  // namespace ravel
