// The About box in a real X server: opened from the menu by its Cyrillic access key,
// kept open by Enter while the memo has the focus, closed by Tab and Enter.

#include "MainWindowCase.h"

using namespace e2e;

namespace {
const std::string kAboutTitle = "About";
}

class About : public MainWindow {};

TEST_F(About, OpensByAccessKeyEnterStaysTabEnterCloses) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    X().Activate(main);
    // Alt with the Cyrillic "О" of "&Об авторах"; xdotool maps the keysym onto a spare
    // keycode when the server's keymap has none.
    X().Key("alt+Cyrillic_o");
    const std::string id = WaitWindow(kAboutTitle);
    ASSERT_FALSE(id.empty()) << "Alt+О did not open the About box";
    Pause(300ms);
    Shot("about-opened");

    X().Key("Return");
    EXPECT_FALSE(WaitFor([&] { return !X().IsViewable(id); }, 1s))
        << "Enter closed the About box although the memo has the focus";
    X().Key("Tab");
    X().Key("Return");
    ASSERT_TRUE(WaitGone(id)) << "Tab, Enter did not close the About box";
    Shot("about-closed");
    CloseAndExpectExit(main);
}
