// The built program on an X server, as its start sets it up: closing its window does not end it
// (the devices keep running), and a second start shows the window again, also from a runtime
// folder too deep for the socket's name to fit beside the lock.
#include "AppProcess.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A connection of the test's own to the X server, to find and close another program's windows as
// a window manager would.
class XDisplay {
public:
    XDisplay()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XDisplay() { xcb_disconnect(connection_); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool open() const { return root_ != 0; }

    // The top-level windows of the process that are on screen.
    std::vector<xcb_window_t> shownWindowsOf(pid_t pid)
    {
        std::vector<xcb_window_t> shown;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree)
            return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(connection_,
                xcb_get_property(connection_, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (!owner || xcb_get_property_value_length(owner.get()) != 4
                || *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != uint32_t(pid))
                continue;
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && !attributes->override_redirect)
                shown.push_back(children[i]);
        }
        return shown;
    }

    // What the close button of a window manager's frame sends.
    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(
            connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

private:
    struct Free {
        void operator()(void* reply) const { std::free(reply); }
    };
    template <typename T> using Reply = std::unique_ptr<T, Free>;

    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}

TEST(WindowCloseProcess, ClosingTheWindowLeavesTheProgramRunningAndASecondStartShowsItAgain)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb")
        GTEST_SKIP() << "needs an X server (the X11 tests run it on one)";
    XDisplay x;
    ASSERT_TRUE(x.open());
    AppHome home(AppHome::RuntimeFolder::Deep);
    home.useXDisplay();
    AppProcess app(home);
    ASSERT_TRUE(waitForLog(home, "store.start()", 20s)) << home.log();
    std::vector<xcb_window_t> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = x.shownWindowsOf(app.pid())).size() == 1; }, 20s))
        << shown.size() << " windows shown";

    x.askToClose(shown.front());
    ASSERT_TRUE(waitUntil([&] { return x.shownWindowsOf(app.pid()).empty(); }, 10s));

    // Only a copy that still runs can answer a second start, which then ends at once.
    AppProcess second(home);
    EXPECT_EQ(second.waitExit(10s), std::optional<int>(0));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(waitUntil([&] { return x.shownWindowsOf(app.pid()).size() == 1; }, 10s));

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitExit(5s), std::optional<int>(0));
}
