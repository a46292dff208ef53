// Window patterns, the resolved grants of the hosting configuration and the opener's scope.

#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "test_names.hpp"

#include "platform/webview/builder.hpp"
#include "platform/webview/events.hpp"
#include "platform/webview/plugins.hpp"
#include "platform/webview/router.hpp"
#include "shell/hosting.hpp"
#include "shell_fakes.hpp"

namespace kivo {
namespace {

using kivo::testing_support::test_name;

// One window-pattern case: the pattern, the window label it is tried against, and whether it
// should match.
struct GlobCase {
    const char* pattern;
    const char* label;
    bool matches;
};

// gtest finds this overload by argument-dependent lookup, so a failing case prints as "pattern ~
// label" instead of raw struct bytes.
void PrintTo(const GlobCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.label; }

class WindowPattern : public ::testing::TestWithParam<GlobCase> {};

// The cases show the match is anchored at both ends and case-sensitive. "main" rejects "main2",
// "mai" and "Main", and "live-display*" rejects "my-live-display-1". A star may match nothing, so
// "live-display" passes. With several stars each one matches its own run, so "a*b*c" takes
// "aXXbYYc" but not "aXXbYY", whose final "c" is missing.
TEST_P(WindowPattern, MatchesTheWholeLabel) {
    EXPECT_EQ(webview::glob_match(GetParam().pattern, GetParam().label), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Labels, WindowPattern,
                         ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "main2", false},
                                           GlobCase{"main", "mai", false}, GlobCase{"main", "Main", false},
                                           GlobCase{"live-display*", "live-display-1", true},
                                           GlobCase{"live-display*", "live-display-12", true},
                                           GlobCase{"live-display*", "live-display", true},
                                           GlobCase{"live-display*", "my-live-display-1", false},
                                           GlobCase{"live-display*", "live-displa", false},
                                           GlobCase{"live-display*", "Live-display-1", false},
                                           GlobCase{"a*b*c", "aXXbYYc", true}, GlobCase{"a*b*c", "aXXbYY", false}),
                         [](const auto& info) {
                             return test_name(std::string(info.param.pattern) + " " + info.param.label);
                         });

// One grant case: a command written as "plugin|command", the window label it is called from, and
// whether the grants of the default hosting configuration admit it.
struct GrantCase {
    const char* command;
    const char* label;
    bool allowed;
};

void PrintTo(const GrantCase& c, std::ostream* os) { *os << c.command << " from " << c.label; }

class Grants : public ::testing::TestWithParam<GrantCase> {};

TEST_P(Grants, FollowTheWindowLabel) {
    // build_app_context with an empty argument gives the configuration whose resolved grants every
    // test in this file checks.
    auto config = build_app_context({});
    EXPECT_EQ(config.grants.allows(GetParam().command, GetParam().label), GetParam().allowed);
}

// Granted commands are refused from any label outside "main" and "live-display*", such as
// "automation-1", "mainx" and "x-live-display-1", so a prefix or suffix on the label is enough to
// lose them. Among window commands, reading the title is granted, while setting the title or size,
// closing and creating are not. "load_show" carries no plugin prefix and is refused.
INSTANTIATE_TEST_SUITE_P(
    Windows, Grants,
    ::testing::Values(GrantCase{"event|listen", "main", true}, GrantCase{"event|listen", "live-display-7", true},
                      GrantCase{"event|emit", "live-display", true}, GrantCase{"event|unlisten", "main", true},
                      GrantCase{"event|emit_to", "live-display-2", true},
                      GrantCase{"opener|open_url", "live-display-7", true}, GrantCase{"dialog|message", "main", true},
                      GrantCase{"dialog|open", "main", true}, GrantCase{"dialog|save", "main", true},
                      GrantCase{"window|title", "live-display-1", true},
                      GrantCase{"event|listen", "automation-1", false}, GrantCase{"event|listen", "mainx", false},
                      GrantCase{"event|listen", "x-live-display-1", false},
                      GrantCase{"opener|open_path", "main", false}, GrantCase{"window|set_title", "main", false},
                      GrantCase{"window|set_size", "main", false}, GrantCase{"window|close", "main", false},
                      GrantCase{"window|create", "live-display-1", false}, GrantCase{"app|hide", "main", false},
                      GrantCase{"webview|create_webview", "main", false}, GrantCase{"load_show", "main", false}),
    [](const auto& info) { return test_name(std::string(info.param.command) + " " + info.param.label); });

// Pins the full resolved allow list in order, and requires each grant to carry exactly the two
// window patterns. Adding, dropping or reordering a grant, or widening its windows, fails here.
TEST(Grants, ResolveToExactlyTheseCommands) {
    auto config = build_app_context({});
    std::vector<std::string> commands;
    for (const auto& grant : config.grants.allowed) {
        commands.push_back(grant.command);
        // The streamed command names which grant had the wrong windows.
        EXPECT_EQ(grant.windows, (std::vector<std::string>{"main", "live-display*"})) << grant.command;
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"app|identifier",
                                                  "app|name",
                                                  "app|shell_version",
                                                  "app|version",
                                                  "dialog|message",
                                                  "dialog|open",
                                                  "dialog|save",
                                                  "event|emit",
                                                  "event|emit_to",
                                                  "event|listen",
                                                  "event|unlisten",
                                                  "opener|open_url",
                                                  "opener|reveal_item_in_dir",
                                                  "webview|get_all_webviews",
                                                  "window|inner_size",
                                                  "window|is_focused",
                                                  "window|is_fullscreen",
                                                  "window|is_maximized",
                                                  "window|is_resizable",
                                                  "window|is_visible",
                                                  "window|outer_size",
                                                  "window|scale_factor",
                                                  "window|title"}));
    // The default configuration resolves no deny entries, so every refusal it makes comes from a
    // command not being granted.
    EXPECT_TRUE(config.grants.denied.empty());
}

// Counts catalogue entries whose id holds ":allow-" and names at least one command, and entries
// whose id holds ":deny-". An allow entry with an empty allow list is not counted.
TEST(Grants, CatalogueHasAnAllowAndADenyForEveryCommand) {
    std::size_t allows = 0, denies = 0;
    for (const auto& p : webview::permission_catalogue()) {
        if (p.id.find(":allow-") != std::string_view::npos && !p.allow.empty()) ++allows;
        if (p.id.find(":deny-") != std::string_view::npos) ++denies;
    }
    // Two of the allows (ask, confirm) name the message command a second time.
    EXPECT_EQ(allows, denies + 2);
}

// A capability that grants a command and also its deny- permission leaves the command refused.
TEST(Grants, EveryDenyRefusesItsCommandBesideItsAllow) {
    // For each deny permission, the matching allow id is derived by swapping the six characters
    // ":deny-" for ":allow-", e.g. "p:deny-c" becomes "p:allow-c". One capability on "main" is
    // resolved with the allow alone and another with both ids.
    const auto catalogue = webview::permission_catalogue();
    for (const auto& p : catalogue) {
        if (p.id.find(":deny-") == std::string_view::npos) continue;
        // Each deny permission must name exactly one command; that command is the one both
        // resolutions are checked against.
        ASSERT_EQ(p.deny.size(), 1u) << p.id;
        std::string allow_id(p.id);
        allow_id.replace(allow_id.find(":deny-"), 6, ":allow-");
        const webview::Capability allowed{"allowed", {"main"}, {allow_id}};
        const webview::Capability both{"both", {"main"}, {allow_id, std::string(p.id)}};
        // The capability is passed as a pointer and a count of one. The allow alone must grant the
        // command, so the refusal on the next line comes from the deny entry and not from a
        // missing allow.
        EXPECT_TRUE(webview::resolve_grants(catalogue, {&allowed, 1}).allows(p.deny[0], "main")) << allow_id;
        EXPECT_FALSE(webview::resolve_grants(catalogue, {&both, 1}).allows(p.deny[0], "main")) << p.id;
    }
}

// The shell's commands that the configuration grants no window: the page hears why.
struct RefusedCase {
    // A command the default configuration refuses, and the exact error text the page receives for
    // it.
    const char* command;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.command; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// Routes one call with "{}" arguments through a Router over the default configuration, with the
// opener plugin registered, and blocks on the answer until the router settles it. If no builder
// can be made, the result is an error answer instead.
webview::Answer route_from_main(const std::string& command) {
    testing::FakeApp app;
    app.host = build_app_context({});
    auto builder = webview::AppBuilder::with_defaults();
    if (!builder) return std::unexpected(std::string("no application builder"));
    builder->plugin(webview::opener_plugin());
    webview::EventBus bus;
    webview::Router router(*builder, app.host, bus);
    auto pending = testing::make_call(command, "{}", &app);
    router.route(builder->invocation_key(), std::move(pending.call));
    return pending.answer.get();
}

// Both answers are turned into text with testing::shown, so the expected error is compared with
// the router's answer in its shown form.
TEST_P(Refused, ToTheMainWindowWithTheCommandsName) {
    EXPECT_EQ(testing::shown(route_from_main(GetParam().command)),
              testing::shown(webview::Answer(std::unexpected(std::string(GetParam().message)))));
}

// This table is also the refusal list for EveryCommandOfTheCatalogueIsGrantedOrRefused, so a
// command newly refused by the configuration must be added here with its message.
const RefusedCase REFUSED[] = {
    {"app|hide", "Command app|hide not allowed on window main"},
    {"app|show", "Command app|show not allowed on window main"},
    {"opener|open_path", "Command opener|open_path not allowed on window main"},
    {"webview|create_webview", "Command webview|create_webview not allowed on window main"},
    {"webview|webview_close", "Command webview|webview_close not allowed on window main"},
    {"window|close", "Command window|close not allowed on window main"},
    {"window|create", "Command window|create not allowed on window main"},
    {"window|hide", "Command window|hide not allowed on window main"},
    {"window|maximize", "Command window|maximize not allowed on window main"},
    {"window|minimize", "Command window|minimize not allowed on window main"},
    {"window|set_focus", "Command window|set_focus not allowed on window main"},
    {"window|set_fullscreen", "Command window|set_fullscreen not allowed on window main"},
    {"window|set_size", "Command window|set_size not allowed on window main"},
    {"window|set_title", "Command window|set_title not allowed on window main"},
    {"window|show", "Command window|show not allowed on window main"},
};

// gtest test names may hold only letters, digits and underscores, so '|' becomes '_': "app|hide"
// is named "app_hide".
INSTANTIATE_TEST_SUITE_P(Commands, Refused, ::testing::ValuesIn(REFUSED), [](const auto& info) {
    std::string name = info.param.command;
    std::replace(name.begin(), name.end(), '|', '_');
    return name;
});

// Every command the shell knows is either granted or in the table above, so a new one is
// answered as a choice someone made.
TEST(Grants, EveryCommandOfTheCatalogueIsGrantedOrRefused) {
    // Walks every command named by a deny permission in the catalogue. EXPECT_NE passes only when
    // a command is granted on "main" and absent from REFUSED, or refused and present in it. A
    // command that is granted and also listed fails, and so does one that is neither.
    const auto config = build_app_context({});
    for (const auto& p : webview::permission_catalogue())
        for (auto command : p.deny) {
            const bool refused = std::any_of(std::begin(REFUSED), std::end(REFUSED),
                                             [&](const RefusedCase& c) { return c.command == command; });
            EXPECT_NE(config.grants.allows(command, "main"), refused) << command;
        }
}

// One address handed to the opener's scope check, and whether the default grants let it be opened.
struct UrlCase {
    const char* url;
    bool allowed;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.url; }

class UrlScope : public ::testing::TestWithParam<UrlCase> {};

// The cases admit http, https, mailto and tel. They refuse file, the app's own kivo scheme,
// javascript, ftp, a custom scheme, "http:/example.org" with a single slash, and the empty string.
TEST_P(UrlScope, OpensOnlyWebMailAndPhoneAddresses) {
    auto config = build_app_context({});
    EXPECT_EQ(webview::url_allowed(config.grants, GetParam().url), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlScope,
    ::testing::Values(UrlCase{"https://example.org/docs", true}, UrlCase{"http://example.org", true},
                      UrlCase{"mailto:crew@example.org", true}, UrlCase{"tel:+441234567", true},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"kivo://localhost/index.html", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"ftp://example.org", false},
                      UrlCase{"http:/example.org", false}, UrlCase{"", false}, UrlCase{"x-custom:thing", false}),
    [](const auto& info) { return test_name(info.param.url); });

}  // namespace
}  // namespace kivo
