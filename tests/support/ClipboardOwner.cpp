// SPDX-License-Identifier: MIT
// A clipboard owner for the tests: another X client that holds CLIPBOARD and answers requests
// for one target the way it is told, as real owners do at their best and at their worst.
//
//   clipboard_owner MODE TARGETS BYTES
//     answer  the bytes at once
//     silent  takes the clipboard and never answers anything
//     refuse  lists its targets, then refuses each of them
//     stall   starts a transfer in parts (INCR), sends the first part, then nothing more
//     die     sends the first part, then exits
//     slow    sends in parts of 100 bytes, one every 100 ms (6 KB take 6 s)
//     parts   sends in parts of 256 KiB as fast as they are taken
//   and at its worst, with parts (INCR) that never end or never come:
//     huge     announces 4 GiB, then sends the bytes as parts does
//     endless  sends the bytes over and over in parts of 256 KiB, as fast as they are taken
//     notices  announces parts, then floods notices of new ones (100 a millisecond) but no data
//     drip     sends the bytes over and over, 100 bytes every 2.5 s
//   TARGETS: one target name or several separated by commas, all given the same bytes.
//   BYTES: two hex digits each, or @FILE for a file's bytes.
// Prints "ready" once it owns the clipboard, "serving" once a transfer in parts has begun, and
// "dripped" after each later part of a drip; ends when it loses the clipboard or is killed.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

std::string FromHex(const char* hex) {
    if (hex[0] == '@') {
        std::ifstream file(hex + 1, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::string bytes;
    for (std::size_t k = 0; hex[k] && hex[k + 1]; k += 2) {
        const char pair[3] = {hex[k], hex[k + 1], 0};
        bytes.push_back(static_cast<char>(std::strtoul(pair, nullptr, 16)));
    }
    return bytes;
}

// An event as SendEvent takes it: always 32 bytes, longer than most event structures.
template <typename Event>
void Send(xcb_connection_t* c, xcb_window_t to, std::uint32_t mask, const Event& event) {
    static_assert(sizeof(Event) <= 32);
    char wire[32] = {};
    std::memcpy(wire, &event, sizeof event);
    xcb_send_event(c, 0, to, mask, wire);
}

void Notify(xcb_connection_t* c, const xcb_selection_request_event_t* r, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    Send(c, r->requestor, XCB_EVENT_MASK_NO_EVENT, n);
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: clipboard_owner MODE TARGETS HEX|@FILE\n");
        return 2;
    }
    // A test that dies leaves no owner behind to hold the clipboard (or its pipes).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string mode = argv[1];
    const std::string bytes = FromHex(argv[3]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD"), targets = Atom(c, "TARGETS"),
                     incr = Atom(c, "INCR");
    std::vector<xcb_atom_t> offered = {targets};
    std::stringstream names(argv[2]);
    for (std::string name; std::getline(names, name, ',');)
        offered.push_back(Atom(c, name.c_str()));
    const auto isOffered = [&](xcb_atom_t a) {
        return a != targets && std::find(offered.begin(), offered.end(), a) != offered.end();
    };
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (!owner || owner->owner != window) return 1;
    std::free(owner);
    Say("ready");

    using Clock = std::chrono::steady_clock;
    const bool forever = mode == "endless" || mode == "drip";
    const std::size_t partSize =
        mode == "parts" || mode == "huge" || mode == "endless" ? 256 * 1024 : 100;
    // Parts that never end repeat the bytes.
    std::string cycle;
    while (forever && !bytes.empty() && cycle.size() < partSize) cycle += bytes;
    cycle.resize(forever ? partSize : 0);

    // The transfer in parts under way: where it goes, how much is sent, when a drip is due.
    xcb_window_t partsTo = XCB_WINDOW_NONE;
    xcb_atom_t partsProperty = XCB_ATOM_NONE, partsType = XCB_ATOM_NONE;
    std::size_t sent = 0;
    bool told = false;
    std::optional<Clock::time_point> due;
    const auto sendPart = [&] {
        const std::size_t part = forever ? partSize : std::min(partSize, bytes.size() - sent);
        const char* from = forever ? cycle.data() : bytes.data() + sent;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, partsTo, partsProperty, partsType, 8,
                            static_cast<std::uint32_t>(part), from);
        sent += part;
        if (part == 0) partsTo = XCB_WINDOW_NONE;
        if (!told || mode == "drip") Say(!told ? "serving" : "dripped");
        told = true;
    };
    const auto handle = [&](xcb_generic_event_t* e) {
        const int type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) std::exit(0);
        if (type == XCB_SELECTION_REQUEST && mode != "silent") {
            auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            if (r->target == targets) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(offered.size()),
                                    offered.data());
                Notify(c, r, r->property);
            } else if (!isOffered(r->target) || mode == "refuse") {
                Notify(c, r, XCB_ATOM_NONE);
            } else if (mode == "answer") {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target,
                                    8, static_cast<std::uint32_t>(bytes.size()), bytes.data());
                Notify(c, r, r->property);
            } else {
                const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, r->requestor, XCB_CW_EVENT_MASK, &events);
                const auto size =
                    mode == "huge" ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, incr, 32,
                                    1, &size);
                Notify(c, r, r->property);
                partsTo = r->requestor, partsProperty = r->property, partsType = r->target;
                sent = 0;
                told = false;
                due.reset();
                if (mode == "notices") Say("serving");
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            // The requestor took the last part: the next one, or the empty part that ends it.
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == partsTo && p->atom == partsProperty &&
                p->state == XCB_PROPERTY_DELETE && mode != "notices" &&
                !(mode == "stall" && sent > 0)) {
                if (mode == "die" && sent > 0) std::exit(0);
                if (mode == "slow" && sent > 0) usleep(100000);
                if (mode == "drip" && sent > 0) {
                    due = Clock::now() + std::chrono::milliseconds(2500);
                } else {
                    sendPart();
                }
            }
        }
    };
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            handle(e);
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return 0;
        int wait = -1;
        if (mode == "notices" && partsTo != XCB_WINDOW_NONE) {
            // "A new part is there", though there is none: more of them than the requestor can
            // look into, so that they never stop coming.
            xcb_property_notify_event_t n{};
            n.response_type = XCB_PROPERTY_NOTIFY;
            n.window = partsTo;
            n.atom = partsProperty;
            n.time = XCB_CURRENT_TIME;
            n.state = XCB_PROPERTY_NEW_VALUE;
            for (int k = 0; k < 100; ++k) Send(c, partsTo, XCB_EVENT_MASK_PROPERTY_CHANGE, n);
            wait = 1;
        }
        if (due && Clock::now() >= *due) {
            due.reset();
            sendPart();
            continue;
        }
        if (due) {
            wait = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count());
        }
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, wait);
    }
}
